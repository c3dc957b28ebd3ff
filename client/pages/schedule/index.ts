import type { AreaPages } from '../../frame';
import type { PAGE_KEYS } from './routes';
import { SchedulePage } from './SchedulePage';

export { SCHEDULE_KIND_LABELS } from './kinds';
export const PAGES: AreaPages<(typeof PAGE_KEYS)[number]> = { schedule: SchedulePage };
