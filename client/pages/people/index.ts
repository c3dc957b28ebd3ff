// The people area's pages: members, invitations and guests, and outside the event frame the join page and a guest's reply page.
import { GuestsPage } from './guests/GuestsPage';
import { InvitationPage } from './invitations/InvitationPage';
import { PeoplePage } from './members/PeoplePage';
import { RsvpPage } from './rsvp/RsvpPage';

export const PAGES = { people: PeoplePage, guests: GuestsPage };
export const ROOT_ROUTES = { join: InvitationPage, rsvp: RsvpPage };
