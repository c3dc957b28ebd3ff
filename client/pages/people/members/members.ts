// What the people page derives from the event: the member list, each person's
// open work, the roles a lead may offer and the workload findings.
import { findConflicts, isOpenTask, liveItems, ROLE_LABELS } from '../../../model';
import type { ChecklistItem, EventState, MemberRecord, PlanConflict, RoleId, TaskRecord } from '../../../model';

/** Administrators first, then everyone (guests and viewers included) by name. */
export function memberList(s: EventState): MemberRecord[] {
  const adminFirst = (m: MemberRecord) => (m.role === 'admin' ? 0 : 1);
  return liveItems(s.member).sort(
    (a, b) => adminFirst(a) - adminFirst(b) || (a.name ?? '').localeCompare(b.name ?? ''),
  );
}

/** The live members' user ids as one text, which changes when someone joins or leaves. */
export function memberIds(s: EventState): string {
  return liveItems(s.member)
    .map((m) => m.userId)
    .join(' ');
}

/** Open tasks (subtasks too) by owner, counted in one pass over the tasks. */
export function openTaskCounts(s: EventState): Map<string, number> {
  const counts = new Map<string, number>();
  for (const t of liveItems(s.task))
    if (t.ownerId && isOpenTask(t)) counts.set(t.ownerId, (counts.get(t.ownerId) ?? 0) + 1);
  return counts;
}

/** The roles a lead's list offers on a row: Administrator only to an administrator, or on one's row. */
export function roleChoices(myRole: RoleId | undefined, rowRole: RoleId | undefined): RoleId[] {
  const roles = Object.keys(ROLE_LABELS) as RoleId[];
  return myRole === 'admin' || rowRole === 'admin' ? roles : roles.filter((r) => r !== 'admin');
}

export function workloadFindings(s: EventState, now: number): PlanConflict[] {
  return findConflicts(s, now).filter((c) => c.kind === 'load' || c.kind === 'away');
}

/** True while a stored away period has not ended yet. */
export function isAwayNow(m: MemberRecord, now: number): boolean {
  return !!m.away && typeof m.away.to === 'number' && m.away.to > now;
}

/** One task that a hand-over changes, and what of it moves. */
export interface HandOverItem {
  task: TaskRecord;
  owner: boolean;
  member: boolean;
  /** Unticked checklist items assigned to the giver. */
  items: ChecklistItem[];
  /** The giver's assignments that are not completed. */
  assignments: number;
}

/** What a hand-over moves: the same open tasks and parts the service moves, in task order. */
export function handOverPreview(s: EventState, giverId: string): HandOverItem[] {
  const moves: HandOverItem[] = [];
  for (const task of liveItems(s.task)) {
    if (!isOpenTask(task)) continue;
    const item: HandOverItem = {
      task,
      owner: task.ownerId === giverId,
      member: (task.memberIds ?? []).includes(giverId),
      items: (task.checklist ?? []).filter((c) => !c.done && c.assignee === giverId),
      assignments: (task.assignments ?? []).filter((a) => a.userId === giverId && a.status !== 'completed').length,
    };
    if (item.owner || item.member || item.items.length || item.assignments) moves.push(item);
  }
  return moves;
}
