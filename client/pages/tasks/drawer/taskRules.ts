// Pure decisions of the task drawer: who may approve or tick, what a
// duplicate carries, which tasks may become dependencies, and how typed
// numbers are read.
import { activityOwnerOf, canManageTask, canUpdateTask, dependentsOf, isLead, newId } from '../../../model';
import type { ChecklistItem, EventState, MemberRecord, Minutes, TaskRecord } from '../../../model';
import { TEXT_LIMITS, withinLimit } from '../../../service';
import { pickRecords } from './pickedRecords';
import type { Picked } from './pickedRecords';

type Member = MemberRecord | null | undefined;

/**
 * Who decides a task's approval: a lead; the named approver; or, when none is
 * named, the activity's owner unless they own the task too.
 */
export function mayApprove(s: EventState, member: Member, task: TaskRecord): boolean {
  if (!member) return false;
  if (isLead(member)) return true;
  const me = member.userId;
  if (task.approverId) return task.approverId === me;
  return activityOwnerOf(s, task.activityId) === me && task.ownerId !== me;
}

/** The approval card shows while the task waits and I may decide it. */
export function canApprove(s: EventState, member: Member, task: TaskRecord): boolean {
  return task.status === 'awaiting_approval' && mayApprove(s, member, task);
}

export interface TaskRights {
  manage: boolean;
  update: boolean;
  approve: boolean;
}

export function taskRights(s: EventState, member: Member, task: TaskRecord): TaskRights {
  return {
    manage: canManageTask(s, member, task),
    update: canUpdateTask(s, member, task),
    approve: canApprove(s, member, task),
  };
}

/** A checklist item may be ticked by updaters who manage, hold it, share the team, or when nobody holds it. */
export function mayTickItem(task: TaskRecord, item: ChecklistItem, me: string, rights: TaskRights): boolean {
  if (!rights.update) return false;
  return rights.manage || !item.assignee || item.assignee === me || (task.memberIds ?? []).includes(me);
}

/** The fields a person sets on a task; a duplicate copies these and nothing the service keeps. */
const COPIED_FIELDS = [
  'description',
  'priority',
  'critical',
  'parentId',
  'activityId',
  'ownerId',
  'memberIds',
  'followers',
  'needsApproval',
  'approverId',
  'proof',
  'due',
  'start',
  'estMins',
  'assignments',
  'deps',
  'pinned',
  'recur',
  'reminders',
] as const satisfies ReadonlyArray<keyof TaskRecord>;

const COPY = ' (copy)';

/** A new, not-started copy: fresh checklist items with their texts only; no id, history, proof or service fields. */
export function duplicateTask(task: TaskRecord): Omit<TaskRecord, 'id'> {
  const copy: Record<string, unknown> = {};
  for (const field of COPIED_FIELDS) {
    const value = task[field];
    if (value !== undefined && value !== null) copy[field] = structuredClone(value);
  }
  return {
    ...copy,
    title: `${withinLimit(task.title, TEXT_LIMITS.recordText - COPY.length)}${COPY}`,
    status: 'not_started',
    checklist: (task.checklist ?? []).map((item) => ({ id: newId('c'), text: item.text })),
  } as Omit<TaskRecord, 'id'>;
}

/** The live tasks that wait on this one, directly or through others; never the task itself. */
export function waitingTasks(
  s: EventState,
  taskId: string,
  dependents: string[] = dependentsOf(s, taskId),
): TaskRecord[] {
  return dependents
    .filter((id) => id !== taskId)
    .map((id) => s.task[id])
    .filter((task): task is TaskRecord => !!task && !task.del);
}

/**
 * Tasks this one may come to depend on: never itself, one already named, or one waiting on it.
 * `last`: the candidates listed before, followed to this state.
 */
export function dependencyCandidates(
  s: EventState,
  task: TaskRecord,
  dependents: string[] = dependentsOf(s, task.id),
  last?: Picked<TaskRecord>,
): Picked<TaskRecord> {
  const excluded = new Set([task.id, ...(task.deps ?? []), ...dependents]);
  return pickRecords(s.task, JSON.stringify([...excluded]), (candidate) => !excluded.has(candidate.id), last);
}

/** "⤵ 2 tasks wait on this: A, B" (five titles at most), or empty when nothing waits. */
export function dependantsLine(dependants: TaskRecord[]): string {
  const n = dependants.length;
  if (n === 0) return '';
  const titles = dependants
    .slice(0, 5)
    .map((t) => t.title)
    .join(', ');
  return `⤵ ${n} task${n === 1 ? ' waits' : 's wait'} on this: ${titles}${n > 5 ? '…' : ''}`;
}

/** The reminders field's text: the task's own list, else the policy's default, else 1440 and 120. */
export function remindersText(s: EventState, task: TaskRecord): string {
  const list = task.reminders ?? s.meta.policy?.defaultReminders ?? [1440, 120];
  return list.join(', ');
}

/** Comma-separated minutes: numbers above 0 are kept in their order, the rest dropped. */
export function parseReminders(text: string): Minutes[] {
  return text
    .split(',')
    .map((piece) => piece.trim())
    .filter((piece) => piece !== '')
    .map(Number)
    .filter((n) => Number.isFinite(n) && n > 0);
}

/** Estimated minutes as typed; empty or 0 means 60. */
export function parseEstimate(text: string): Minutes {
  const n = Number(text);
  return text.trim() === '' || !Number.isFinite(n) || n === 0 ? 60 : n;
}

/** The repeat field: a number other than 0 repeats every n days; 0 or empty clears it. */
export function parseRepeat(text: string): { everyDays: number } | null {
  const n = Number(text);
  return text.trim() === '' || !Number.isFinite(n) || n === 0 ? null : { everyDays: n };
}

/** The name of whoever sent the task for approval last, or "a team member". */
export function completerName(s: EventState, task: TaskRecord): string {
  const history = task.history ?? [];
  for (let i = history.length - 1; i >= 0; i--) {
    if (history[i]!.s !== 'awaiting_approval') continue;
    const name = s.member[history[i]!.by ?? '']?.name;
    return name || 'a team member';
  }
  return 'a team member';
}
