// The schedule page's query keys: `v` (the view) and `delay` (an item whose delay dialog opens).
export type ScheduleView = 'run' | 'agenda' | 'month';
const VIEWS: readonly string[] = ['run', 'agenda', 'month'];

interface ScheduleQuery {
  /** The schedule page is the one addressed (so a `v` in it applies to us). */
  isSchedule: boolean;
  v: ScheduleView | null;
  delay: string | null;
}

/** The view a query names, when it names a known one. */
export function scheduleViewOf(params: URLSearchParams): ScheduleView | null {
  const v = params.get('v');
  return v !== null && VIEWS.includes(v) ? (v as ScheduleView) : null;
}

/** Reads a link ("#/e/ev1/schedule?v=agenda", "schedule?delay=sc1"). */
export function readScheduleQuery(hashOrLink: string): ScheduleQuery {
  const at = hashOrLink.indexOf('?');
  const path = at < 0 ? hashOrLink : hashOrLink.slice(0, at);
  const params = new URLSearchParams(at < 0 ? '' : hashOrLink.slice(at + 1));
  const segments = path.replace(/^#?\/?/, '').split('/');
  const key = segments[0] === 'e' ? (segments[2] ?? '') : segments[0];
  return {
    isSchedule: key === 'schedule',
    v: scheduleViewOf(params),
    delay: params.get('delay') || null,
  };
}
