// Date texts in the event's zone for views that show many rows: the formatter
// is made once per event state, not once per row (making one costs far more
// than using it).
import { dateTimeFormatter } from '../../model';
import type { EventState } from '../../model';

const dateTimeByState = new WeakMap<EventState, (at: number) => string>();

export function eventDateTime(s: EventState): (at: number) => string {
  let format = dateTimeByState.get(s);
  if (!format) {
    format = dateTimeFormatter(s.meta.tz);
    dateTimeByState.set(s, format);
  }
  return format;
}
