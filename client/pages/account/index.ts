// Account, events home and new event: the pages the root router shows itself.
export { SignInPage } from './SignInPage';
export { EventsHomePage } from './EventsHomePage';
export { NewEventPage } from './NewEventPage';
export { AccountPage } from './AccountPage';
export type { UserAccount, EventOverview, EventTemplate, SavedTemplate } from './types';
