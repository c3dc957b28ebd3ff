import { DashboardPage } from './DashboardPage';
import { MyDayPage } from './MyDayPage';

// The dashboard is the event's empty page key.
export const PAGES = { '': DashboardPage, dashboard: DashboardPage, myday: MyDayPage };
