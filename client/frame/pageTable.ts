// What a page receives, and how the page switch finds a page by its key.
import type { ComponentType } from 'preact';
import { activeNavKey } from './navItems';

export interface PageProps {
  /** The page key that chose this page ("task", "approvals", "tasks"…). */
  page: string;
  /** The rest of the route after the page key, joined by "/" (not decoded). */
  arg: string;
  /** The anchor after "#" in the page key, when there is one. */
  anchor: string;
  /** The route's query parameters ("tasks?f=open" gives f=open). */
  query: URLSearchParams;
}

export type PageTable = Record<string, ComponentType<PageProps>>;

/** "task" and "approvals" open the task list, which opens the argument's drawer. */
export function lookupPage(table: PageTable, page: string): ComponentType<PageProps> | undefined {
  const key = activeNavKey(page);
  return Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined;
}

/** A page area's table, with exactly the keys the area names before it loads. */
export type AreaPages<Key extends string> = Record<Key, ComponentType<PageProps>>;
