// The platform's question box, for a text the service keeps. The box has no
// length limit of its own, so the answer is cut at the service's limit, as a
// field's maxLength cuts a paste, rather than refused and lost whole.
import { TEXT_LIMITS, withinLimit } from '../../service';

/** The answer's first `limit` characters (code points, as the service counts), or null when cancelled. */
export function askText(question: string, initial = '', limit: number = TEXT_LIMITS.recordText): string | null {
  const answer = prompt(question, initial);
  return answer === null ? null : withinLimit(answer, limit);
}
