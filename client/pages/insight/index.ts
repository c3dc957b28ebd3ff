import type { AreaPages } from '../../frame';
import type { PAGE_KEYS } from './routes';
import { AssistantPage } from './AssistantPage';
import { CriticalPathPage } from './CriticalPathPage';
import { FeedbackPage } from './FeedbackPage';
import { ReportsPage } from './ReportsPage';

export const PAGES: AreaPages<(typeof PAGE_KEYS)[number]> = {
  assistant: AssistantPage,
  critical: CriticalPathPage,
  feedback: FeedbackPage,
  reports: ReportsPage,
};
