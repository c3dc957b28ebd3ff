// The page switch's table. Each page area registers its pages in its own
// index.ts (`export const PAGES = { key: Component }`), and the guest and
// invitation pages as `ROOT_ROUTES`, so adding a page never touches the frame.
import type { ComponentType } from 'preact';
import { lookupPage } from './pageTable';
import type { PageProps, PageTable } from './pageTable';

export type { PageProps, PageTable };

/** Routes outside the event frame that other areas build. */
export interface RootRoutes {
  /** "#/rsvp/{eventId}/{token}": shown without sign-in. */
  rsvp?: ComponentType<{ eventId: string; token: string }>;
  /** "#/join/{code}". */
  join?: ComponentType<{ code: string }>;
}

interface PageModule {
  PAGES?: PageTable;
  ROOT_ROUTES?: RootRoutes;
}

const modules = import.meta.glob<PageModule>('../pages/*/index.ts', { eager: true });

// Read at first use: the page modules import the frame, so their exports are
// not ready while this module is first evaluated.
let pageTable: PageTable | undefined;
let rootRoutes: RootRoutes | undefined;

function allPages(): PageTable {
  pageTable ??= Object.assign({}, ...Object.values(modules).map((m) => m.PAGES ?? {}));
  return pageTable!;
}

export function allRootRoutes(): RootRoutes {
  rootRoutes ??= Object.assign({}, ...Object.values(modules).map((m) => m.ROOT_ROUTES ?? {}));
  return rootRoutes!;
}

export function pageFor(page: string): ComponentType<PageProps> | undefined {
  return lookupPage(allPages(), page);
}
