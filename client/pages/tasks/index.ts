// The task pages, by page key. "task" and "approvals" reach TasksPage through the frame.
import type { AreaPages } from '../../frame';
import type { PAGE_KEYS } from './routes';
import { TasksPage } from './TasksPage';
import { trackHistoryDepth } from './historyDepth';

trackHistoryDepth();

export const PAGES: AreaPages<(typeof PAGE_KEYS)[number]> = { tasks: TasksPage };
