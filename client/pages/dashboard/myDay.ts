// My Day's own lists; the task lists come from myDayBuckets.
import {
  liveItems,
  DAY_MS,
  type ChecklistItem,
  type EventState,
  type ScheduleItem,
  type TaskRecord,
  byStart,
} from '../../model';
import type { NotificationRecord } from '../../service';

export const UPCOMING_LIMIT = 12;
export const COMPLETED_LIMIT = 10;
export const MESSAGES_LIMIT = 6;

export function greeting(hour: number): string {
  if (hour < 12) return 'Good Morning';
  if (hour < 17) return 'Good Afternoon';
  return 'Good Evening';
}

function firstName(name: string | null | undefined): string {
  return (name ?? '').trim().split(/\s+/)[0] ?? '';
}

/** "Good Morning, Ana"; without a name only the greeting and its comma. */
export function greetingLine(hour: number, name: string | null | undefined): string {
  const first = firstName(name);
  return first ? `${greeting(hour)}, ${first}` : `${greeting(hour)},`;
}

/** Today's items (device-local day) that I own or that guests see, whatever their status. */
export function myScheduleToday(s: EventState, me: string, now: number): ScheduleItem[] {
  const d = new Date(now);
  const from = new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
  const to = from + DAY_MS;
  return byStart(
    liveItems(s.schedule).filter((i) => i.start >= from && i.start < to && (i.ownerId === me || !!i.guestVisible)),
  );
}

/** The task's whole checklist with one item ticked; the service stamps who and when. */
export function tickedChecklist(task: TaskRecord, itemId: string): ChecklistItem[] {
  return (task.checklist ?? []).map((c) => (c.id === itemId ? { ...c, done: true } : c));
}

export function unreadMessages(notifs: readonly NotificationRecord[]): NotificationRecord[] {
  return notifs.filter((n) => !n.read && n.type === 'message');
}

/** A notification's link as a path inside the event. */
export function notificationPath(link: string | null | undefined): string {
  return (link ?? '').replace(/^#\//, '');
}
