// The page switch's table. Each page area names its page keys and routes in its
// routes.ts and registers the pages in its index.ts (`export const PAGES = { key:
// Component }`, and the pages outside an event as `ROOT_ROUTES`), so adding a page
// never touches the frame. An area's index loads on its first use, and every area
// in the background once the first page is drawn; the routes an area needs for the
// first page (`FIRST_ROOT_ROUTES`) come with the first script.
import type { ComponentType } from 'preact';
import type { UserAccount } from '../service';
import { lazyAreaView } from './AreaView';
import { lazyModules } from './lazyModules';
import { lookupPage } from './pageTable';
import type { PageProps, PageTable } from './pageTable';

/** Routes outside the event frame that page areas build. */
export interface RootRoutes {
  /** "#/signin", and every address while nobody is signed in. */
  signIn: ComponentType<{ onIn: (user: UserAccount) => void }>;
  /** "#/" and every address the root view does not know. */
  home: ComponentType<{ me: UserAccount }>;
  /** "#/new". */
  newEvent: ComponentType;
  /** "#/account". */
  account: ComponentType<{ me: UserAccount; setMe: (user: UserAccount) => void }>;
  /** "#/rsvp/{eventId}/{token}": shown without sign-in. */
  rsvp?: ComponentType<{ eventId: string; token: string }>;
  /** "#/join/{code}". */
  join?: ComponentType<{ code: string }>;
}

export interface AreaModule {
  PAGES?: PageTable;
  ROOT_ROUTES?: Partial<RootRoutes>;
}

interface AreaRoutes {
  PAGE_KEYS?: readonly string[];
  ROOT_ROUTE_KEYS?: readonly (keyof RootRoutes)[];
  FIRST_ROOT_ROUTES?: Partial<RootRoutes>;
}

/** "../pages/tasks/index.ts" → "tasks". */
const areaName = (path: string) => path.split('/')[2]!;
const byArea = <T>(modules: Record<string, T>) =>
  Object.entries(modules).map(([path, module]) => [areaName(path), module] as const);

const areas = lazyModules<AreaModule>(Object.fromEntries(byArea(import.meta.glob<AreaModule>('../pages/*/index.ts'))));
const areaRoutes = byArea(import.meta.glob<AreaRoutes>('../pages/*/routes.ts', { eager: true }));

// Only the root view imports this module: the page modules import the frame's
// barrel, which must not lead back here.
let pageTable: PageTable | undefined;
let rootRoutes: RootRoutes | undefined;

export function allPages(): PageTable {
  pageTable ??= Object.fromEntries(
    areaRoutes.flatMap(([area, routes]) => {
      const view = lazyAreaView(areas, area, 'inFrame', (m, props: PageProps) => lookupPage(m.PAGES ?? {}, props.page));
      return (routes.PAGE_KEYS ?? []).map((key) => [key, view]);
    }),
  );
  return pageTable;
}

export function allRootRoutes(): RootRoutes {
  rootRoutes ??= Object.assign(
    {},
    ...areaRoutes.map(([area, routes]) => ({
      ...routes.FIRST_ROOT_ROUTES,
      ...Object.fromEntries(
        (routes.ROOT_ROUTE_KEYS ?? []).map((key) => [
          key,
          lazyAreaView(areas, area, 'alone', (m) => m.ROOT_ROUTES?.[key] as ComponentType | undefined),
        ]),
      ),
    })),
  ) as RootRoutes;
  return rootRoutes;
}

/** Loads every area not loaded yet, so that opening a page later never waits for the network. */
export function loadEveryArea(): Promise<unknown> {
  return Promise.allSettled(areas.names.map((area) => areas.load(area)));
}
