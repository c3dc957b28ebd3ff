// The people area's pages: members, invitations and guests, and outside the event frame the join page and a guest's reply page.
import type { AreaPages, RootRoutes } from '../../frame';
import type { PAGE_KEYS, ROOT_ROUTE_KEYS } from './routes';
import { GuestsPage } from './guests/GuestsPage';
import { InvitationPage } from './invitations/InvitationPage';
import { PeoplePage } from './members/PeoplePage';
import { RsvpPage } from './rsvp/RsvpPage';

export const PAGES: AreaPages<(typeof PAGE_KEYS)[number]> = { people: PeoplePage, guests: GuestsPage };
export const ROOT_ROUTES: Pick<RootRoutes, (typeof ROOT_ROUTE_KEYS)[number]> = { join: InvitationPage, rsvp: RsvpPage };
