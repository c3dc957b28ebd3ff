import type { AreaPages } from '../../frame';
import type { PAGE_KEYS } from './routes';
import { DashboardPage } from './DashboardPage';
import { MyDayPage } from './MyDayPage';

// The dashboard is the event's empty page key.
export const PAGES: AreaPages<(typeof PAGE_KEYS)[number]> = {
  '': DashboardPage,
  dashboard: DashboardPage,
  myday: MyDayPage,
};
