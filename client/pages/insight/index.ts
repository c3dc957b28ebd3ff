import { AssistantPage } from './AssistantPage';
import { CriticalPathPage } from './CriticalPathPage';
import { FeedbackPage } from './FeedbackPage';

export const PAGES = {
  assistant: AssistantPage,
  critical: CriticalPathPage,
  feedback: FeedbackPage,
};
