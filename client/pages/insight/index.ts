import { AssistantPage } from './AssistantPage';
import { CriticalPathPage } from './CriticalPathPage';
import { FeedbackPage } from './FeedbackPage';
import { ReportsPage } from './ReportsPage';

export const PAGES = {
  assistant: AssistantPage,
  critical: CriticalPathPage,
  feedback: FeedbackPage,
  reports: ReportsPage,
};
