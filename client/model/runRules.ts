// Run-sheet rules shared by the schedule page and the event-day command centre.
import { isLead } from './permissions';
import { isNumber } from './records';
import { MINUTE_MS } from './tables';
import type { MemberRecord, ScheduleItem } from './types';

/** A planned item is late once it is this far past its start. */
const LATE_AFTER_MS = 5 * MINUTE_MS;

function statusOf(item: ScheduleItem): string {
  return item.status ?? 'planned';
}

export function isLateItem(item: ScheduleItem, now: number): boolean {
  const status = statusOf(item);
  return status === 'late' || (status === 'planned' && item.start < now - LATE_AFTER_MS);
}

/** Leads and the item's owner start and finish items (both on the run sheet and in the command centre). */
export function canWorkItem(member: MemberRecord | null | undefined, item: ScheduleItem): boolean {
  if (!member) return false;
  return isLead(member) || (!!item.ownerId && item.ownerId === member.userId);
}

/** The one button an item offers while it is not done: finish a live item, start any other. */
export function runAction(item: ScheduleItem): { label: 'Start' | 'Done'; status: 'live' | 'done' } | null {
  const status = statusOf(item);
  if (status === 'done') return null;
  return status === 'live' ? { label: 'Done', status: 'done' } : { label: 'Start', status: 'live' };
}

/** "+20 min" / "-15 min"; nothing for no delay. */
export function delayText(mins: number | null | undefined): string | null {
  if (!isNumber(mins) || mins === 0) return null;
  return `${mins > 0 ? '+' : ''}${mins} min`;
}

export function byStart<T extends { start: number }>(items: T[]): T[] {
  return [...items].sort((a, b) => a.start - b.start);
}
