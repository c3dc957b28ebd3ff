// How far the work has come: task, activity and event-wide figures.
import { changedSince, changeVersion } from './changeLog';
import { countedTasks, isNumber, isOpenTask, liveItems, liveTasks } from './records';
import { roundHalfUp } from './round';
import { TASK_STATUS_LABELS } from './tables';
import type { ActivityRecord, ActivityStats, EventState, TaskRecord, TaskStatusTally } from './types';

const STATUS_ONLY_PROGRESS: Partial<Record<string, number>> = {
  in_progress: 40,
  awaiting_approval: 90,
  pending: 10,
};

const ASSIGNMENT_PROGRESS: Partial<Record<string, number>> = { completed: 100, in_progress: 50 };

const PRIORITY_FACTORS: Record<string, number> = { low: 0.6, normal: 1, high: 1.5, urgent: 2 };

/**
 * A progress function for one state: subtasks are indexed once and results
 * reused, so figures over many tasks stay linear.
 */
export function progressOf(state: EventState): (task: TaskRecord) => number {
  return progressWith(followedSubtasks(state)?.children ?? indexSubtasks(liveTasks(state)).children);
}

/** `progressOf` over the state's live tasks, already listed. */
export function progressOver(live: readonly TaskRecord[]): (task: TaskRecord) => number {
  return progressWith(indexSubtasks(live).children);
}

interface SubtaskIndex {
  /** For each task id, its live subtasks that are not cancelled, in map order. */
  children: Map<string, TaskRecord[]>;
  /** The task each indexed subtask is listed under. */
  parentOf: Map<string, string>;
}

function indexSubtasks(live: readonly TaskRecord[]): SubtaskIndex {
  const children = new Map<string, TaskRecord[]>();
  const parentOf = new Map<string, string>();
  for (const task of live) {
    const parentId = listedUnder(task);
    if (parentId === undefined) continue;
    parentOf.set(task.id, parentId);
    const list = children.get(parentId);
    if (list) list.push(task);
    else children.set(parentId, [task]);
  }
  return { children, parentOf };
}

function listedUnder(task: TaskRecord | undefined): string | undefined {
  return task && !task.del && task.status !== 'cancelled' ? task.parentId || undefined : undefined;
}

/** The index last made of each task collection whose changes are logged, and the change it was made at. */
const followedIndexes = new WeakMap<object, SubtaskIndex & { version: number }>();

/**
 * The subtask index of a logged task collection, kept while no task changes its parent, is
 * cancelled or comes back, or comes or goes: a status change then walks no other task.
 * Undefined for a collection without a log.
 */
function followedSubtasks(state: EventState): SubtaskIndex | undefined {
  const tasks = state.task;
  const version = changeVersion(tasks);
  if (version === undefined) return undefined;
  const last = followedIndexes.get(tasks);
  const changed = last && changedSince(tasks, last.version);
  const keeps = changed?.every((id) => last!.parentOf.get(id) === listedUnder(tasks[id]));
  const index = keeps ? withRecordsOf(last!, tasks, changed!) : indexSubtasks(liveTasks(state));
  followedIndexes.set(tasks, { ...index, version });
  return index;
}

/** The index with the changed subtasks' records as the collection now holds them (in place). */
function withRecordsOf(index: SubtaskIndex, tasks: EventState['task'], changed: string[]): SubtaskIndex {
  for (const id of changed) {
    const parentId = index.parentOf.get(id);
    if (parentId === undefined) continue;
    const list = index.children.get(parentId)!;
    list[list.findIndex((task) => task.id === id)] = tasks[id];
  }
  return index;
}

function progressWith(children: ReadonlyMap<string, readonly TaskRecord[]>): (task: TaskRecord) => number {
  const known = new Map<TaskRecord, number>();
  const inProgress = new Set<TaskRecord>();
  let cycleMet = false;

  function compute(task: TaskRecord): number {
    if (task.status === 'completed') return 100;
    if (task.status === 'cancelled') return 0;
    if (typeof task.progress === 'number') return task.progress;
    const subtasks = children.get(task.id);
    // Most tasks have no subtasks: no chain to guard.
    if (!subtasks) return leafProgress(task);
    const cached = known.get(task);
    if (cached !== undefined) return cached;

    inProgress.add(task);
    const outerCycle = cycleMet;
    cycleMet = false;
    const values: number[] = [];
    for (const child of subtasks) {
      // A parentId cycle in stored data: a task already on the chain adds nothing.
      if (inProgress.has(child)) cycleMet = true;
      else values.push(compute(child));
    }
    inProgress.delete(task);

    const value = fromValues(task, values.concat(ownValues(task)));
    // A value that depended on where the cycle was entered is not reused.
    if (!cycleMet) known.set(task, value);
    cycleMet ||= outerCycle;
    return value;
  }
  return compute;
}

/** The progress of each task without subtasks, which its record alone decides: records are replaced, never changed. */
const leafProgresses = new WeakMap<TaskRecord, number>();

function leafProgress(task: TaskRecord): number {
  let value = leafProgresses.get(task);
  if (value === undefined) leafProgresses.set(task, (value = fromValues(task, ownValues(task))));
  return value;
}

/** Checklist items, then individual responsibilities. */
function ownValues(task: TaskRecord): number[] {
  const values: number[] = [];
  for (const item of task.checklist ?? []) values.push(item.done ? 100 : 0);
  for (const part of task.assignments ?? []) values.push(ASSIGNMENT_PROGRESS[part.status ?? ''] ?? 0);
  return values;
}

function fromValues(task: TaskRecord, values: number[]): number {
  if (values.length === 0) return STATUS_ONLY_PROGRESS[task.status ?? ''] ?? 0;
  const mean = roundHalfUp(values.reduce((sum, v) => sum + v, 0) / values.length);
  return task.status === 'awaiting_approval' ? Math.max(mean, 90) : Math.min(mean, 99);
}

/** One task's progress. For many tasks of one state, make one `progressOf(state)` and reuse it. */
export function taskProgress(state: EventState, task: TaskRecord): number {
  return progressOf(state)(task);
}

export function taskWeight(task: TaskRecord): number {
  const factor = Object.hasOwn(PRIORITY_FACTORS, task.priority ?? '') ? PRIORITY_FACTORS[task.priority!] : 1;
  return (task.critical ? 3 : 1) * factor;
}

/** Weighted mean progress, unrounded; 0 for no tasks. */
export function weightedProgress(tasks: TaskRecord[], progress: (task: TaskRecord) => number): number {
  let weights = 0;
  let sum = 0;
  for (const task of tasks) {
    const weight = taskWeight(task);
    weights += weight;
    sum += weight * progress(task);
  }
  return weights > 0 ? sum / weights : 0;
}

export function isOverdue(task: TaskRecord, t: number): boolean {
  return isOpenTask(task) && isNumber(task.due) && task.due < t;
}

export function activityProgress(state: EventState, activity: ActivityRecord, t: number = Date.now()): ActivityStats {
  const tasks = liveItems(state.task).filter(
    (task) => task.activityId === activity.id && !task.parentId && task.status !== 'cancelled',
  );
  return {
    pct: roundHalfUp(weightedProgress(tasks, progressOf(state))),
    total: tasks.length,
    done: tasks.filter((task) => task.status === 'completed').length,
    overdue: tasks.filter((task) => isOverdue(task, t)).length,
    blocked: tasks.filter((task) => task.status === 'blocked').length,
  };
}

/**
 * `activityProgress` for every activity from one pass over the tasks: asking it per activity would
 * scan every task and index the subtasks again for each one.
 */
export function activityStats(
  state: EventState,
  activities: ActivityRecord[],
  t: number = Date.now(),
): Map<string, ActivityStats> {
  const counted = new Map<string, TaskRecord[]>();
  for (const task of liveTasks(state)) {
    if (!task.activityId || task.parentId || task.status === 'cancelled') continue;
    const list = counted.get(task.activityId);
    if (list) list.push(task);
    else counted.set(task.activityId, [task]);
  }
  const progress = progressOf(state);
  const stats = new Map<string, ActivityStats>();
  for (const a of activities) {
    const tasks = counted.get(a.id) ?? [];
    stats.set(a.id, {
      pct: roundHalfUp(weightedProgress(tasks, progress)),
      total: tasks.length,
      done: tasks.filter((task) => task.status === 'completed').length,
      overdue: tasks.filter((task) => isOverdue(task, t)).length,
      blocked: tasks.filter((task) => task.status === 'blocked').length,
    });
  }
  return stats;
}

export function taskStatusCounts(state: EventState, t: number = Date.now()): TaskStatusTally {
  const tally: TaskStatusTally = {
    not_started: 0,
    pending: 0,
    in_progress: 0,
    blocked: 0,
    awaiting_approval: 0,
    completed: 0,
    cancelled: 0,
    overdue: 0,
    total: 0,
  };
  for (const task of liveItems(state.task)) {
    if (task.parentId) continue;
    const status = task.status;
    if (status && Object.hasOwn(TASK_STATUS_LABELS, status)) tally[status]++;
    if (status !== 'cancelled') tally.total++;
    if (isOverdue(task, t)) tally.overdue++;
  }
  return tally;
}

/** The share of dated top-level work whose due time is at or before t. */
export function expectedProgress(state: EventState, t: number = Date.now()): number {
  return expectedOf(countedTasks(state.task), t);
}

/** `expectedProgress` over tasks already counted. */
export function expectedOf(counted: TaskRecord[], t: number): number {
  let dated = 0;
  let due = 0;
  for (const task of counted) {
    if (!isNumber(task.due)) continue;
    dated++;
    if (task.due <= t) due++;
  }
  return dated === 0 ? 0 : roundHalfUp((100 * due) / dated);
}
