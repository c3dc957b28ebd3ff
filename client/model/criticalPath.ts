// Dependencies between tasks and schedule items: the longest chain of open
// work, who waits on a task, and which run-sheet items a delay moves.
import { changedSince, changeVersion } from './changeLog';
import { isNumber, isOpenTask, liveItems, liveTasks } from './records';
import { MINUTE_MS } from './tables';
import type {
  CriticalPathReport,
  DelayMove,
  DelayPreview,
  EventState,
  LateTask,
  ScheduleItem,
  TaskRecord,
} from './types';

const DEFAULT_EST_MINS = 60;
const MIN_EST_MINS = 15;

/** A forecast finish and the chain leading to it, kept as a linked list so chains share their prefix. */
interface Forecast {
  finish: number;
  link: ChainLink | null;
}

interface ChainLink {
  id: string;
  length: number;
  prev: ChainLink | null;
}

interface Frame {
  slot: number;
  next: number;
  finish: number;
  link: ChainLink | null;
}

const COMPUTING = 1;
const KNOWN = 2;

function durationMs(task: TaskRecord): number {
  if (task.status === 'completed') return 0;
  return Math.max(task.estMins || DEFAULT_EST_MINS, MIN_EST_MINS) * MINUTE_MS;
}

function chainIds(link: ChainLink | null): string[] {
  const ids: string[] = [];
  for (let at = link; at; at = at.prev) ids.push(at.id);
  return ids.reverse();
}

export function criticalPath(state: EventState, t: number = Date.now()): CriticalPathReport {
  return criticalPathOver(state, liveItems(state.task), t);
}

/** `criticalPath` over the state's live tasks, already listed. */
export function criticalPathOver(state: EventState, live: readonly TaskRecord[], t: number): CriticalPathReport {
  // The work set in map order; per-task state lives in arrays by position, so
  // one id index is the only hash table built.
  const work = live.filter((task) => task.status !== 'cancelled');
  const slotOf = new Map<string, number>();
  work.forEach((task, slot) => slotOf.set(task.id, slot));
  const mark = new Uint8Array(work.length);
  const known: Forecast[] = new Array(work.length);

  const openFrame = (slot: number): Frame => {
    mark[slot] = COMPUTING;
    const start = work[slot].start;
    return { slot, next: 0, finish: isNumber(start) ? Math.max(t, start) : t, link: null };
  };
  // Strictly later only: among equal finishes the first prerequisite in deps order wins.
  const consider = (frame: Frame, before: Forecast) => {
    if (before.finish > frame.finish) {
      frame.finish = before.finish;
      frame.link = before.link;
    }
  };

  // Depth-first with an explicit stack: long dependency chains must not exhaust the call stack.
  function forecast(root: number): Forecast {
    if (mark[root] === KNOWN) return known[root];
    const stack: Frame[] = [openFrame(root)];
    let result: Forecast = { finish: t, link: null };
    while (stack.length > 0) {
      const frame = stack[stack.length - 1];
      const deps = work[frame.slot].deps ?? [];
      if (frame.next < deps.length) {
        const dep = slotOf.get(deps[frame.next++]);
        if (dep === undefined) continue;
        // A deps cycle in stored data: the prerequisite counts as finishing at t, with no chain.
        if (mark[dep] === COMPUTING) consider(frame, { finish: t, link: null });
        else if (mark[dep] === KNOWN) consider(frame, known[dep]);
        else stack.push(openFrame(dep));
        continue;
      }
      stack.pop();
      const task = work[frame.slot];
      result = {
        finish:
          task.status === 'completed' ? (isNumber(task.doneAt) ? task.doneAt : t) : frame.finish + durationMs(task),
        link: { id: task.id, length: (frame.link?.length ?? 0) + 1, prev: frame.link },
      };
      known[frame.slot] = result;
      mark[frame.slot] = KNOWN;
      if (stack.length > 0) consider(stack[stack.length - 1], result);
    }
    return result;
  }

  const late: LateTask[] = [];
  let best: Forecast = { finish: t, link: null };
  work.forEach((task, slot) => {
    const result = forecast(slot);
    if (isOpenTask(task) && isNumber(task.due) && result.finish > task.due && (task.deps ?? []).length > 0) {
      late.push({ id: task.id, by: result.finish - task.due });
    }
    const length = result.link?.length ?? 0;
    const bestLength = best.link?.length ?? 0;
    if (length > bestLength || (length === bestLength && result.finish > best.finish)) best = result;
  });

  const path = (best.link?.length ?? 0) >= 2 ? chainIds(best.link) : [];
  let lateBy = 0;
  if (path.length > 0) {
    const last = work[slotOf.get(path[path.length - 1])!];
    const deadline = isNumber(last.due) ? last.due : state.meta.start;
    if (isOpenTask(last) && isNumber(deadline) && best.finish > deadline) lateBy = best.finish - deadline;
  }
  return { path, finish: best.finish, lateBy, late };
}

/** Every task that waits on the given one, directly or through others, in the order found. */
export function dependentsOf(state: EventState, taskId: string): string[] {
  return dependentsWalk(dependentsIndex(state), taskId);
}

/** `dependentsOf` for many tasks of one state: the index is built once. */
export function dependentsLookup(state: EventState): (taskId: string) => string[] {
  const index = dependentsIndex(state);
  return (taskId) => dependentsWalk(index, taskId);
}

interface DependentsIndex {
  /** For each task id, the live tasks that name it in `deps`, in map order (read through `dependentsWalk`). */
  index: Map<string, string[]>;
  /** Each live task's `deps` as indexed. */
  depsOf: Map<string, readonly string[] | undefined>;
  /** The task collection's change it was made at. */
  version: number;
}

/** The index last made of each task collection whose changes are logged. */
const followedIndexes = new WeakMap<object, DependentsIndex>();

/** The dependents index, kept for a logged task collection while no task changes its `deps` or comes or goes. */
function dependentsIndex(state: EventState): Map<string, string[]> {
  const version = changeVersion(state.task);
  if (version === undefined) return indexDependents(state).index;
  const last = followedIndexes.get(state.task);
  const changed = last && changedSince(state.task, last.version);
  const kept = changed && keepsDeps(last, state, changed) ? last : indexDependents(state);
  followedIndexes.set(state.task, { ...kept, version });
  return kept.index;
}

function keepsDeps(last: DependentsIndex, state: EventState, changed: string[]): boolean {
  return changed.every((id) => {
    const task = state.task[id];
    const live = !!task && !task.del;
    if (live !== last.depsOf.has(id)) return false;
    const was = last.depsOf.get(id) ?? [];
    const now = task?.deps ?? [];
    return !live || (was.length === now.length && was.every((depId, i) => depId === now[i]));
  });
}

function indexDependents(state: EventState): Omit<DependentsIndex, 'version'> {
  const index = new Map<string, string[]>();
  const depsOf = new Map<string, readonly string[] | undefined>();
  // A dependency named twice is listed twice: the walk takes each task once.
  for (const task of liveTasks(state)) {
    depsOf.set(task.id, task.deps);
    for (const depId of task.deps ?? []) {
      const list = index.get(depId);
      if (list) list.push(task.id);
      else index.set(depId, [task.id]);
    }
  }
  return { index, depsOf };
}

function dependentsWalk(index: Map<string, string[]>, taskId: string): string[] {
  const found = new Set<string>();
  const queue = [taskId];
  for (let i = 0; i < queue.length; i++) {
    for (const id of index.get(queue[i]) ?? []) {
      if (found.has(id)) continue;
      found.add(id);
      queue.push(id);
    }
  }
  return [...found];
}

/** Nothing the task waits for is still to be done (missing and deleted prerequisites count as done). */
export function dependenciesMet(state: EventState, task: TaskRecord): boolean {
  return (task.deps ?? []).every((id) => {
    const dep = state.task[id];
    return !dep || dep.del || dep.status === 'completed' || dep.status === 'cancelled';
  });
}

/** Which schedule items a delay of one item by `minutes` moves, before the service applies it. */
export function cascadeScheduleDelay(state: EventState, itemId: string, minutes: number): DelayPreview {
  const items = liveItems(state.schedule);
  const runningAfter = groupBy(items, (item) => item.after);
  const byTask = groupBy(items, (item) => item.taskId);
  const taskDependents = dependentsIndex(state);

  const moved: DelayMove[] = [];
  const taken = new Set<string>([itemId]);
  const queue = [itemId];
  const enqueue = (next: ScheduleItem[] | undefined) => {
    for (const item of next ?? []) {
      if (taken.has(item.id)) continue;
      taken.add(item.id);
      queue.push(item.id);
    }
  };
  for (let i = 0; i < queue.length; i++) {
    const item = state.schedule[queue[i]];
    if (!item || item.del) continue;
    moved.push({
      id: item.id,
      title: item.title,
      from: item.start,
      to: item.start + minutes * MINUTE_MS,
      ownerId: item.ownerId,
    });
    enqueue(runningAfter.get(item.id));
    if (item.taskId) {
      for (const taskId of dependentsWalk(taskDependents, item.taskId)) enqueue(byTask.get(taskId));
    }
  }
  const people = [...new Set(moved.map((move) => move.ownerId).filter((id): id is string => !!id))];
  return { moved, people };
}

function groupBy<T>(records: T[], key: (record: T) => string | null | undefined): Map<string, T[]> {
  const groups = new Map<string, T[]>();
  for (const record of records) {
    const k = key(record);
    if (!k) continue;
    const list = groups.get(k);
    if (list) list.push(record);
    else groups.set(k, [record]);
  }
  return groups;
}
