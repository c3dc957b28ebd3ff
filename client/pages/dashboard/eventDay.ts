// The command centre's lists, taken afresh at every render with the current time.
import {
  isOpenTask,
  itemEnd,
  liveItems,
  HOUR_MS,
  type EventState,
  type ScheduleItem,
  type TaskRecord,
  type VendorRecord,
  byStart,
  isLateItem,
} from '../../model';

const NEXT_LIMIT = 4;
const CRITICAL_WINDOW_MS = 4 * HOUR_MS;

interface DayLists {
  now: ScheduleItem[];
  next: ScheduleItem[];
  lateItems: ScheduleItem[];
  lateTasks: TaskRecord[];
  blocked: TaskRecord[];
  critical: TaskRecord[];
  vendors: VendorRecord[];
}

function overdue(t: TaskRecord, before: number): boolean {
  return isOpenTask(t) && typeof t.due === 'number' && t.due < before;
}

export function dayLists(s: EventState, now: number): DayLists {
  const run = byStart(liveItems(s.schedule).filter((i) => i.status !== 'cancelled'));
  const tasks = liveItems(s.task);
  return {
    now: run.filter((i) => i.status === 'live' || (i.start <= now && itemEnd(i) > now && i.status !== 'done')),
    next: run.filter((i) => i.start > now && (i.status ?? 'planned') === 'planned').slice(0, NEXT_LIMIT),
    lateItems: run.filter((i) => isLateItem(i, now)),
    lateTasks: tasks.filter((t) => overdue(t, now)),
    blocked: tasks.filter((t) => t.status === 'blocked'),
    critical: tasks.filter((t) => !!t.critical && overdue(t, now + CRITICAL_WINDOW_MS)),
    vendors: liveItems(s.vendor).filter((v) => v.status !== 'cancelled'),
  };
}

export function vendorArrived(v: VendorRecord): boolean {
  return v.status === 'arrived' || v.status === 'done';
}

export function vendorChipClass(v: VendorRecord, now: number): string {
  if (vendorArrived(v)) return 'chip ok';
  if (typeof v.arrival === 'number' && v.arrival < now) return 'chip bad';
  return 'chip';
}

/** Names of the connected people who are members, or "only you" when none. */
export function onlineNames(s: EventState, online: readonly string[]): string {
  const names = online.filter((id) => s.member[id] && !s.member[id].del).map((id) => s.member[id].name || 'Someone');
  return names.length ? names.join(', ') : 'only you';
}
