// Which top-level tasks the task page lists, and in what order.
import { changedSince, changeVersion, isOpenTask, isOverdue, liveTasks, MINUTE_MS, withChanges } from '../../model';
import type { EventState, TaskRecord } from '../../model';

/** The filter bar's fields; the empty text means no condition. */
export interface TaskFilter {
  who: string;
  status: string;
  act: string;
  pri: string;
  text: string;
}

export const EMPTY_FILTER: TaskFilter = Object.freeze({ who: '', status: '', act: '', pri: '', text: '' });

/** The filter a link seeds when the page opens ("tasks?f=open&who=u1", "tasks?mine=1", "tasks?a=ac1"). */
export function filterFromQuery(query: URLSearchParams): TaskFilter {
  return {
    who: query.get('mine') ? 'me' : (query.get('who') ?? ''),
    status: query.get('f') ?? '',
    act: query.get('a') ?? '',
    pri: '',
    text: '',
  };
}

/** The selection of "tasks?ids=a,b,c", or null when the link names none. */
export function selectionFromQuery(query: URLSearchParams): string[] | null {
  const ids = query.get('ids');
  if (!ids) return null;
  return ids.split(',').filter(Boolean);
}

function matchesWho(task: TaskRecord, who: string, me: string): boolean {
  if (who === 'me') {
    return (
      task.ownerId === me ||
      (task.memberIds ?? []).includes(me) ||
      (task.checklist ?? []).some((item) => item.assignee === me)
    );
  }
  return task.ownerId === who || (task.memberIds ?? []).includes(who);
}

function matchesStatus(task: TaskRecord, status: string, now: number): boolean {
  if (status === 'open') return isOpenTask(task);
  if (status === 'overdue') return isOverdue(task, now);
  return task.status === status;
}

export function taskMatches(task: TaskRecord, filter: TaskFilter, me: string, now: number): boolean {
  if (filter.who && !matchesWho(task, filter.who, me)) return false;
  if (filter.status && !matchesStatus(task, filter.status, now)) return false;
  if (filter.act && task.activityId !== filter.act) return false;
  if (filter.pri && task.priority !== filter.pri) return false;
  if (filter.text) {
    const haystack = `${task.title} ${task.description ?? ''}`.toLowerCase();
    if (!haystack.includes(filter.text.toLowerCase())) return false;
  }
  return true;
}

const UNDATED = 9e15;

const isDone = (task: TaskRecord) => (task.status === 'completed' ? 1 : 0);
const dueOf = (task: TaskRecord) => task.due ?? UNDATED;

/** Completed tasks last; within each part by due time, undated last; ties keep collection order (the sort is stable). */
export function sortTasks(tasks: readonly TaskRecord[]): TaskRecord[] {
  // Each task's keys are read once, not at each of the thousands of comparisons: records
  // of many shapes make every read slow, the keys all have one shape.
  const keyed = tasks.map((task) => ({ task, done: isDone(task), due: dueOf(task) }));
  keyed.sort((a, b) => a.done - b.done || a.due - b.due);
  return keyed.map((k) => k.task);
}

/** What the page is asked to list: the filter, or the selection when one is given. */
export interface TaskQuery {
  filter: TaskFilter;
  selection: string[] | null;
  me: string;
  now: number;
}

function listerOf(query: TaskQuery): (task: TaskRecord) => boolean {
  const chosen = query.selection ? new Set(query.selection) : null;
  return (task) =>
    !task.parentId && (chosen ? chosen.has(task.id) : taskMatches(task, query.filter, query.me, query.now));
}

/** The page's tasks: the selection when one is given, else those passing the filter; sorted. */
export function visibleTasks(s: EventState, query: TaskQuery): TaskRecord[] {
  return sortTasks(liveTasks(s).filter(listerOf(query)));
}

/** A list of `visibleTasks`, what it answers and the change of the task collection it was made at. */
export interface TaskListing {
  tasks: readonly TaskRecord[];
  /**
   * The tasks' ids in their order: the same object while changes only replace listed records,
   * so a view tells other rows from the same ones without comparing thousands.
   */
  order: object;
  question: string;
  collection: EventState['task'];
  version: number | undefined;
}

/** The query as far as it decides the list: overdue tasks count by the minute. */
function questionOf(query: TaskQuery): string {
  return JSON.stringify([query.filter, query.selection, query.me, Math.floor(query.now / MINUTE_MS)]);
}

/**
 * `visibleTasks`, from the `last` listing when it answers the same question of the same
 * collection: the tasks changed since are put in their places when none joins the list or
 * moves in its order (a status change that keeps the sort keys), else all are listed again.
 */
export function followVisibleTasks(last: TaskListing | undefined, s: EventState, query: TaskQuery): TaskListing {
  const question = questionOf(query);
  const collection = s.task;
  const version = changeVersion(collection);
  const followed = last?.question === question && last.collection === collection && last.version !== undefined;
  const changed = followed ? changedSince(collection, last.version!) : undefined;
  const kept = changed && withChangedTasks(last!.tasks, collection, changed, listerOf(query));
  if (!kept) return { tasks: visibleTasks(s, query), order: {}, question, collection, version };
  return { tasks: kept.tasks, order: kept.removed ? {} : last!.order, question, collection, version };
}

/** The listed tasks with the changed ones in place; undefined when one may need another place. */
function withChangedTasks(
  tasks: readonly TaskRecord[],
  collection: EventState['task'],
  changed: string[],
  lists: (task: TaskRecord) => boolean,
): { tasks: readonly TaskRecord[]; removed: boolean } | undefined {
  const samePlace = (was: TaskRecord, now: TaskRecord) => isDone(was) === isDone(now) && dueOf(was) === dueOf(now);
  const next = withChanges(tasks, collection, changed, lists, samePlace);
  // Nothing is added in place, so a shorter list lost a task.
  return next && { tasks: next, removed: next.length < tasks.length };
}
