// What the run sheet lists and in which order: date headers, the now line and rows.
import { isNumber, localDayKey, type ScheduleItem, isLateItem } from '../../model';

/** The run view: every `run` item, plus items of other kinds on the event's own (device-local) day. */
export function runViewItems(items: ScheduleItem[], eventStart: number | null | undefined): ScheduleItem[] {
  const eventDay = isNumber(eventStart) ? localDayKey(eventStart) : null;
  return items.filter((i) => (i.kind ?? 'run') === 'run' || (eventDay !== null && localDayKey(i.start) === eventDay));
}

type RunSheetEntry =
  | { type: 'day'; at: number }
  | { type: 'now'; labelled: boolean }
  | { type: 'item'; item: ScheduleItem; late: boolean };

export function runSheetEntries(list: ScheduleItem[], now: number): RunSheetEntry[] {
  const out: RunSheetEntry[] = [];
  const manyDays = new Set(list.map((i) => localDayKey(i.start))).size > 1;
  let nowPlaced = false;
  let lastDay = '';
  for (const item of list) {
    if (!nowPlaced && item.start > now) {
      out.push({ type: 'now', labelled: true });
      nowPlaced = true;
    }
    const day = localDayKey(item.start);
    if (manyDays && day !== lastDay) out.push({ type: 'day', at: item.start });
    lastDay = day;
    out.push({ type: 'item', item, late: isLateItem(item, now) });
  }
  const last = list[list.length - 1];
  if (!nowPlaced && last && last.start < now) out.push({ type: 'now', labelled: false });
  return out;
}

export function rowClass(item: ScheduleItem, late: boolean): string {
  if (item.status === 'live') return 'run live';
  if (late) return 'run late';
  if (item.status === 'done') return 'run done';
  return 'run';
}

export function statusChip(item: ScheduleItem, late: boolean): { text: string; cls: string } {
  if (item.status === 'done') return { text: '✓ Done', cls: 'chip ok' };
  if (item.status === 'live') return { text: '● Live', cls: 'chip ok' };
  if (late) return { text: '⏰ Late', cls: 'chip bad' };
  if (item.status === 'cancelled') return { text: 'Cancelled', cls: 'chip' };
  return { text: 'Planned', cls: 'chip' };
}
