// The task pages, by page key. "task" and "approvals" reach TasksPage through the frame.
import { TasksPage } from './TasksPage';
import { trackHistoryDepth } from './historyDepth';

trackHistoryDepth();

export const PAGES = { tasks: TasksPage };
