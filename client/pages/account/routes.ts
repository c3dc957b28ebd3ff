// What this area answers, known before its pages load. The sign-in page and the
// events home come with the first script; the rest loads on first use.
import type { RootRoutes } from '../../frame';
import { EventsHomePage } from './EventsHomePage';
import { SignInPage } from './SignInPage';

export const PAGE_KEYS = ['settings'] as const;
export const ROOT_ROUTE_KEYS = ['newEvent', 'account'] as const;

export const FIRST_ROOT_ROUTES: Pick<RootRoutes, 'signIn' | 'home'> = { signIn: SignInPage, home: EventsHomePage };
