import { SchedulePage } from './SchedulePage';

export { SCHEDULE_KIND_LABELS } from './kinds';
export const PAGES = { schedule: SchedulePage };
