// Which top-level tasks the task page lists, and in what order.
import { isOpenTask, isOverdue, liveTasks } from '../../model';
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

/** Completed tasks last; within each part by due time, undated last; ties keep collection order (the sort is stable). */
export function sortTasks(tasks: TaskRecord[]): TaskRecord[] {
  // Each task's keys are read once, not at each of the thousands of comparisons: records
  // of many shapes make every read slow, the keys all have one shape.
  const keyed = tasks.map((task) => ({ task, done: task.status === 'completed' ? 1 : 0, due: task.due ?? UNDATED }));
  keyed.sort((a, b) => a.done - b.done || a.due - b.due);
  return keyed.map((k) => k.task);
}

/** The page's tasks: the selection when one is given, else those passing the filter; sorted. */
export function visibleTasks(
  s: EventState,
  filter: TaskFilter,
  selection: string[] | null,
  me: string,
  now: number,
): TaskRecord[] {
  const topLevel = liveTasks(s).filter((task) => !task.parentId);
  const chosen = selection ? new Set(selection) : null;
  const picked = chosen
    ? topLevel.filter((task) => chosen.has(task.id))
    : topLevel.filter((task) => taskMatches(task, filter, me, now));
  return sortTasks(picked);
}
