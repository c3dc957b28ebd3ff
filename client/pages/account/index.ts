// Account and new event (pages outside an event), and the event's settings page.
import type { AreaPages, RootRoutes } from '../../frame';
import { AccountPage } from './AccountPage';
import { NewEventPage } from './NewEventPage';
import type { PAGE_KEYS, ROOT_ROUTE_KEYS } from './routes';
import { SettingsPage } from './settings/SettingsPage';

export const PAGES: AreaPages<(typeof PAGE_KEYS)[number]> = { settings: SettingsPage };

export const ROOT_ROUTES: Pick<RootRoutes, (typeof ROOT_ROUTE_KEYS)[number]> = {
  newEvent: NewEventPage,
  account: AccountPage,
};
export type { EventOverview, EventTemplate, SavedTemplate } from './types';
