// The month calendar's grid: six weeks of device-local days, each a midnight-to-midnight span
// (23 or 25 hours on the days the clocks change).
import { isOpenTask, liveItems, formatTime, type EventState } from '../../model';
import { hasTime } from './runRules';

export const MONTH_CELLS = 42;
export const ENTRIES_PER_DAY = 3;

export interface MonthDay {
  start: number;
  end: number;
  day: number;
  inMonth: boolean;
}

export interface DayEntry {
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
  return hasTime(eventStart) && eventStart > now ? monthOf(now) : monthOf(hasTime(eventStart) ? eventStart : now);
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
    days.push({ start: start.getTime(), end: end.getTime(), day: start.getDate(), inMonth: start.getMonth() === month });
  }
  return days;
}

export function inDay(day: MonthDay, t: number | null | undefined): boolean {
  return hasTime(t) && t >= day.start && t < day.end;
}

/** A day's entries: open task deadlines, then schedule items, each in collection order. */
export function dayEntries(s: EventState, day: MonthDay): DayEntry[] {
  const out: DayEntry[] = [];
  for (const t of liveItems(s.task)) {
    if (isOpenTask(t) && inDay(day, t.due)) out.push({ key: t.id, text: t.title, link: `task/${t.id}` });
  }
  for (const i of liveItems(s.schedule)) {
    if (inDay(day, i.start)) out.push({ key: i.id, text: `${formatTime(i.start)} ${i.title}`, link: 'schedule?v=agenda' });
  }
  return out;
}

export function monthTitle(monthStart: number): string {
  return new Date(monthStart).toLocaleDateString(undefined, { month: 'long', year: 'numeric' });
}
