// The month calendar's grid: six weeks of device-local days, each a midnight-to-midnight span
// (23 or 25 hours on the days the clocks change).
import { isNumber, isOpenTask, liveItems, timeFormatter, type EventState } from '../../model';

const MONTH_CELLS = 42;
export const ENTRIES_PER_DAY = 3;

export interface MonthDay {
  start: number;
  end: number;
  day: number;
  inMonth: boolean;
}

interface DayEntry {
  key: string;
  text: string;
  link: string;
}

function monthOf(t: number): number {
  const d = new Date(t);
  return new Date(d.getFullYear(), d.getMonth(), 1).getTime();
}

/** The month shown first: the current month for an event still ahead, else the event's month. */
export function initialMonth(eventStart: number | null | undefined, now: number): number {
  return isNumber(eventStart) && eventStart > now ? monthOf(now) : monthOf(isNumber(eventStart) ? eventStart : now);
}

export function shiftMonth(monthStart: number, by: number): number {
  const d = new Date(monthStart);
  return new Date(d.getFullYear(), d.getMonth() + by, 1).getTime();
}

export function monthDays(monthStart: number): MonthDay[] {
  const first = new Date(monthStart);
  const year = first.getFullYear();
  const month = first.getMonth();
  const lead = first.getDay();
  const days: MonthDay[] = [];
  for (let i = 0; i < MONTH_CELLS; i++) {
    // Building each day from its calendar date (not by adding 24 h) keeps midnights right across DST.
    const start = new Date(year, month, 1 - lead + i);
    const end = new Date(year, month, 2 - lead + i);
    days.push({
      start: start.getTime(),
      end: end.getTime(),
      day: start.getDate(),
      inMonth: start.getMonth() === month,
    });
  }
  return days;
}

/** The index of the day whose span holds `t`, or -1 (days are in order and touch each other). */
function dayIndex(days: MonthDay[], t: number | null | undefined): number {
  if (!isNumber(t) || days.length === 0 || t < days[0].start || t >= days[days.length - 1].end) return -1;
  let lo = 0;
  let hi = days.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (days[mid].start <= t) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

/**
 * Each day's entries: open task deadlines, then schedule items whatever their status, each in
 * collection order. One pass over the event for the whole grid.
 */
export function monthEntries(s: EventState, days: MonthDay[]): DayEntry[][] {
  const out: DayEntry[][] = days.map(() => []);
  for (const t of liveItems(s.task)) {
    const at = isOpenTask(t) ? dayIndex(days, t.due) : -1;
    if (at >= 0) out[at].push({ key: t.id, text: t.title, link: `task/${t.id}` });
  }
  // Month-grid times are in the device's zone, like the grid itself.
  const time = timeFormatter();
  for (const i of liveItems(s.schedule)) {
    const at = dayIndex(days, i.start);
    if (at >= 0) out[at].push({ key: i.id, text: `${time(i.start)} ${i.title}`, link: 'schedule?v=agenda' });
  }
  return out;
}

export function monthTitle(monthStart: number): string {
  return new Date(monthStart).toLocaleDateString(undefined, { month: 'long', year: 'numeric' });
}
