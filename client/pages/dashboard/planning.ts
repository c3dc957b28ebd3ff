// The planning dashboard's lists and tiles.
import {
  isOpenTask,
  isOverdue,
  liveItems,
  progressOf,
  roundHalfUp,
  weightedProgress,
  HOUR_MS,
  type ActivityRecord,
  type ActivityStats,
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

/**
 * `activityProgress` for every activity from one pass over the tasks: asking it per activity would
 * scan every task and index the subtasks again for each one.
 */
export function activityStats(s: EventState, activities: ActivityRecord[], now: number): Map<string, ActivityStats> {
  const counted = new Map<string, TaskRecord[]>();
  for (const t of liveItems(s.task)) {
    if (!t.activityId || t.parentId || t.status === 'cancelled') continue;
    const list = counted.get(t.activityId);
    if (list) list.push(t);
    else counted.set(t.activityId, [t]);
  }
  const progress = progressOf(s);
  const stats = new Map<string, ActivityStats>();
  for (const a of activities) {
    const tasks = counted.get(a.id) ?? [];
    stats.set(a.id, {
      pct: roundHalfUp(weightedProgress(tasks, progress)),
      total: tasks.length,
      done: tasks.filter((t) => t.status === 'completed').length,
      overdue: tasks.filter((t) => isOverdue(t, now)).length,
      blocked: tasks.filter((t) => t.status === 'blocked').length,
    });
  }
  return stats;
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
