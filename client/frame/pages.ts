// The page switch's table. Each page area registers its pages in its own
// index.ts (`export const PAGES = { key: Component }`), and the pages outside
// an event as `ROOT_ROUTES`, so adding a page never touches the frame.
import type { ComponentType } from 'preact';
import type { UserAccount } from '../service';
import type { PageTable } from './pageTable';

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

interface PageModule {
  PAGES?: PageTable;
  ROOT_ROUTES?: Partial<RootRoutes>;
}

const modules = import.meta.glob<PageModule>('../pages/*/index.ts', { eager: true });

// Only the root view imports this module: the page modules import the frame's
// barrel, which must not lead back here.
let pageTable: PageTable | undefined;
let rootRoutes: RootRoutes | undefined;

export function allPages(): PageTable {
  pageTable ??= Object.assign({}, ...Object.values(modules).map((m) => m.PAGES ?? {}));
  return pageTable!;
}

export function allRootRoutes(): RootRoutes {
  rootRoutes ??= Object.assign({}, ...Object.values(modules).map((m) => m.ROOT_ROUTES ?? {}));
  return rootRoutes!;
}
