// Small helpers over collections and identifiers.
import { COLLECTION_NAMES } from './tables';
import type { Collection, EventMeta, EventState, TaskRecord } from './types';

/** The records of a collection in map order, without tombstones. */
export function liveItems<T extends { del?: boolean }>(collection: Collection<T> | null | undefined): T[] {
  if (!collection) return [];
  const out: T[] = [];
  for (const key in collection) {
    const record = collection[key];
    if (record && !record.del) out.push(record);
  }
  return out;
}

/** Open: neither completed nor cancelled; a record without a status is open. */
export function isOpenTask(task: Pick<TaskRecord, 'status'>): boolean {
  return task.status !== 'completed' && task.status !== 'cancelled';
}

export function isCompleted(task: Pick<TaskRecord, 'status'>): boolean {
  return task.status === 'completed';
}

/** A prefix, up to six random base-36 digits and the last four base-36 digits of the clock. */
export function newId(prefix = ''): string {
  const random = Math.random().toString(36).split('.')[1] ?? '';
  const time = Date.now().toString(36).slice(-4);
  return prefix + random.slice(0, 6) + time;
}

/** A stored number that is really there (absent and null mean none). */
export function isNumber(value: number | null | undefined): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

/** Live tasks without a parent that are not cancelled: what event-wide figures count. */
export function countedTasks(tasks: Collection<TaskRecord>): TaskRecord[] {
  return liveItems(tasks).filter(isCountedTask);
}

export function isCountedTask(task: TaskRecord): boolean {
  return !task.parentId && task.status !== 'cancelled';
}

/** An event with the given record and every collection present and empty. */
export function emptyEventState(meta: EventMeta): EventState {
  const state = { meta } as EventState;
  for (const name of COLLECTION_NAMES) (state as unknown as Record<string, object>)[name] = {};
  return state;
}
