// The people area's pages: members and invitations, and the join page outside the event frame.
import { InvitationPage } from './invitations/InvitationPage';
import { PeoplePage } from './members/PeoplePage';

export const PAGES = { people: PeoplePage };
export const ROOT_ROUTES = { join: InvitationPage };
