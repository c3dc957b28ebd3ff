// The planning dashboard's lists and tiles.
import {
  isOpenTask,
  liveItems,
  HOUR_MS,
  type ActivityRecord,
  type EventState,
  type TaskRecord,
  type TaskStatusTally,
} from '../../model';

const ATTENTION_LIMIT = 8;
const CRITICAL_SOON_MS = 72 * HOUR_MS;
export const FACTOR_LINK_LIMIT = 40;

function dated(t: TaskRecord): t is TaskRecord & { due: number } {
  return typeof t.due === 'number';
}

/** Sorted by due time, undated last; equal keys keep collection order (the sort is stable). */
export function byDue(tasks: TaskRecord[]): TaskRecord[] {
  return [...tasks].sort((a, b) => {
    if (!dated(a)) return dated(b) ? 1 : 0;
    if (!dated(b)) return -1;
    return a.due - b.due;
  });
}

function needsAttention(t: TaskRecord, now: number): boolean {
  if (!isOpenTask(t)) return false;
  if (dated(t) && t.due < now) return true;
  if (t.status === 'blocked' || t.status === 'awaiting_approval') return true;
  return !!t.critical && dated(t) && t.due < now + CRITICAL_SOON_MS;
}

/** Subtasks included: what is overdue, blocked, waiting for approval or critical within 72 hours. */
export function attentionList(s: EventState, now: number): TaskRecord[] {
  return byDue(liveItems(s.task).filter((t) => needsAttention(t, now))).slice(0, ATTENTION_LIMIT);
}

export function activitiesInOrder(s: EventState): ActivityRecord[] {
  return [...liveItems(s.activity)].sort((a, b) => (a.order ?? 0) - (b.order ?? 0));
}

export function openTaskCount(s: EventState): number {
  return liveItems(s.task).filter(isOpenTask).length;
}

export function closeText(openCount: number): string {
  return `The event is over. ${openCount} item${openCount === 1 ? '' : 's'} left: final payments, returns, thank-yous, photos and feedback.`;
}

export function idsLink(ids: readonly string[], limit = Infinity): string {
  return `tasks?ids=${ids.slice(0, limit).join(',')}`;
}

type TallyKey = Exclude<keyof TaskStatusTally, 'total' | 'cancelled'>;

interface StatTile {
  label: string;
  key: TallyKey;
  tone: (count: number) => string;
}

const always = (tone: string) => () => tone;
const whenAny = (tone: string) => (count: number) => (count !== 0 ? tone : '');

export const DASHBOARD_STAT_TILES: readonly StatTile[] = [
  { label: 'Completed', key: 'completed', tone: always('ok') },
  { label: 'In Progress', key: 'in_progress', tone: always('') },
  { label: 'Pending', key: 'pending', tone: always('warn') },
  { label: 'Blocked', key: 'blocked', tone: whenAny('bad') },
  { label: 'Not Started', key: 'not_started', tone: always('') },
  { label: 'Overdue', key: 'overdue', tone: whenAny('bad') },
  { label: 'Awaiting Approval', key: 'awaiting_approval', tone: always('') },
];
