// The agenda: schedule items, open task deadlines and the event's start in time order.
import {
  isNumber,
  isOpenTask,
  liveItems,
  HOUR_MS,
  type EventState,
  type ScheduleItem,
  type TaskRecord,
} from '../../model';

/** Entries older than this are left out. */
const AGENDA_PAST_MS = 48 * HOUR_MS;

type AgendaEntry =
  | { type: 'item'; at: number; item: ScheduleItem }
  | { type: 'task'; at: number; task: TaskRecord }
  | { type: 'start'; at: number };

const RANK = { item: 0, task: 1, start: 2 } as const;

export function agendaEntries(s: EventState, now: number): AgendaEntry[] {
  const entries: AgendaEntry[] = [];
  for (const item of liveItems(s.schedule)) entries.push({ type: 'item', at: item.start, item });
  for (const task of liveItems(s.task)) {
    if (isOpenTask(task) && isNumber(task.due)) entries.push({ type: 'task', at: task.due, task });
  }
  if (isNumber(s.meta.start)) entries.push({ type: 'start', at: s.meta.start });
  return entries.filter((e) => e.at > now - AGENDA_PAST_MS).sort((a, b) => a.at - b.at || RANK[a.type] - RANK[b.type]);
}

/** Nothing but (at most) the event's start: the agenda shows its empty state. */
export function agendaIsEmpty(entries: AgendaEntry[]): boolean {
  return entries.every((e) => e.type === 'start');
}
