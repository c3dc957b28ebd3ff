// Each person's one feedback record, and the team's average rating.
import { liveItems, type EventState, type FeedbackRecord } from '../../model';

export interface FeedbackDraft {
  rating: number;
  went_well: string;
  improve: string;
}

export const RATINGS = [1, 2, 3, 4, 5];

/** The first live record I wrote: the one a person edits. */
export function myFeedback(state: EventState, me: string): FeedbackRecord | undefined {
  return liveItems(state.feedback).find((record) => record.by === me);
}

export function feedbackDraft(record: FeedbackRecord | undefined): FeedbackDraft {
  return { rating: record?.rating ?? 5, went_well: record?.went_well ?? '', improve: record?.improve ?? '' };
}

/** The mean rating to one decimal place ("4.5"). */
export function averageRating(records: FeedbackRecord[]): string {
  const sum = records.reduce((total, record) => total + (record.rating ?? 0), 0);
  return (sum / records.length).toFixed(1);
}
