// One person's day: their tasks split into the lists of My Day.
import { activityOwnerOf } from './permissions';
import { dependenciesMet } from './criticalPath';
import { isNumber, isOpenTask, liveItems } from './records';
import type { ChecklistDue, EventState, MyDayLists, TaskRecord } from './types';

function isMine(task: TaskRecord, userId: string): boolean {
  return (
    task.ownerId === userId ||
    (task.memberIds ?? []).includes(userId) ||
    (task.checklist ?? []).some((item) => item.assignee === userId && !item.done) ||
    (task.assignments ?? []).some((part) => part.userId === userId)
  );
}

/** 23:59:59.999 of t's day in device-local time. */
function endOfLocalDay(t: number): number {
  const d = new Date(t);
  d.setHours(23, 59, 59, 999);
  return d.getTime();
}

/** Dated tasks first by due time, undated after (sort is stable: equal keys keep their order). */
function byDue(a: TaskRecord, b: TaskRecord): number {
  return compareKeys(isNumber(a.due) ? a.due : Infinity, isNumber(b.due) ? b.due : Infinity);
}

/** Most recently completed first, those without `doneAt` last. */
function byDoneAtDescending(a: TaskRecord, b: TaskRecord): number {
  return compareKeys(isNumber(b.doneAt) ? b.doneAt : -Infinity, isNumber(a.doneAt) ? a.doneAt : -Infinity);
}

function compareKeys(x: number, y: number): number {
  return x === y ? 0 : x < y ? -1 : 1;
}

type OpenLists = Pick<MyDayLists, 'overdue' | 'today' | 'waiting' | 'progress' | 'upcoming'>;

/** Only my open tasks' lists of My Day, for answers that need no finished work, approvals or checks. */
export function myOpenTaskLists(state: EventState, userId: string, t: number = Date.now()): OpenLists {
  return openLists(state, myTasks(liveItems(state.task), userId), t);
}

function myTasks(tasks: TaskRecord[], userId: string): TaskRecord[] {
  return tasks.filter((task) => task.status !== 'cancelled' && isMine(task, userId));
}

function openLists(state: EventState, mine: TaskRecord[], t: number): OpenLists {
  const endOfToday = endOfLocalDay(t);
  const overdue: TaskRecord[] = [];
  const today: TaskRecord[] = [];
  const waiting: TaskRecord[] = [];
  const progress: TaskRecord[] = [];
  const rest: TaskRecord[] = [];
  for (const task of mine) {
    if (!isOpenTask(task)) continue;
    const isOver = isNumber(task.due) && task.due < t;
    const isToday = isNumber(task.due) && task.due >= t && task.due <= endOfToday;
    const isWaiting = task.status === 'pending' || task.status === 'blocked' || !dependenciesMet(state, task);
    if (isOver) overdue.push(task);
    if (isToday) today.push(task);
    if (isWaiting) waiting.push(task);
    if (task.status === 'in_progress' && !isOver) progress.push(task);
    if (!isOver && !isToday && !isWaiting) rest.push(task);
  }
  return { overdue, today, waiting, progress, upcoming: rest.sort(byDue) };
}

export function myDayBuckets(state: EventState, userId: string, t: number = Date.now()): MyDayLists {
  const tasks = liveItems(state.task);
  const all = myTasks(tasks, userId);
  const { overdue, today, waiting, progress, upcoming } = openLists(state, all, t);
  const completed = all.filter((task) => task.status === 'completed').sort(byDoneAtDescending);
  const next = [...today, ...upcoming].sort(byDue)[0] ?? null;

  const approvals = tasks.filter(
    (task) =>
      task.status === 'awaiting_approval' &&
      (task.approverId
        ? task.approverId === userId
        : activityOwnerOf(state, task.activityId) === userId && task.ownerId !== userId),
  );
  const checks: ChecklistDue[] = [];
  for (const task of tasks) {
    for (const item of task.checklist ?? []) {
      if (item.assignee === userId && !item.done) checks.push({ task, item });
    }
  }
  return { overdue, today, waiting, progress, upcoming, completed, next, approvals, checks, all };
}
