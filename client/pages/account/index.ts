// Account, events home and new event (the pages outside an event), and the event's settings page.
import type { RootRoutes } from '../../frame';
import { AccountPage } from './AccountPage';
import { EventsHomePage } from './EventsHomePage';
import { NewEventPage } from './NewEventPage';
import { SettingsPage } from './settings/SettingsPage';
import { SignInPage } from './SignInPage';

export const PAGES = { settings: SettingsPage };

export const ROOT_ROUTES: Partial<RootRoutes> = {
  signIn: SignInPage,
  home: EventsHomePage,
  newEvent: NewEventPage,
  account: AccountPage,
};
export type { EventOverview, EventTemplate, SavedTemplate } from './types';
