// Small helpers over collections and identifiers.
import { COLLECTION_NAMES, MINUTE_MS } from './tables';
import type { Collection, CollectionName, EventMeta, EventState, ScheduleItem, TaskRecord } from './types';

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

type RecordOf<K extends CollectionName> = EventState[K] extends Collection<infer T> ? T : never;

const liveLists = new WeakMap<EventState, Map<CollectionName, readonly unknown[]>>();

/**
 * A collection's live records, listed once per state: one drawing of an event
 * of thousands of tasks or messages asks for them several times, and each
 * listing walks every key. The store replaces the state at every change, so the
 * list is the state's as it was when first asked; never change a state in
 * place after asking.
 */
export function liveRecords<K extends CollectionName>(state: EventState, kind: K): readonly RecordOf<K>[] {
  let lists = liveLists.get(state);
  if (!lists) liveLists.set(state, (lists = new Map()));
  let live = lists.get(kind) as readonly RecordOf<K>[] | undefined;
  if (!live) {
    live = liveItems(state[kind] as unknown as Collection<RecordOf<K> & { del?: boolean }>);
    lists.set(kind, live);
  }
  return live;
}

export function liveTasks(state: EventState): readonly TaskRecord[] {
  return liveRecords(state, 'task');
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

/** Schedule items without an end are taken to run this long. */
export const DEFAULT_ITEM_MS = 30 * MINUTE_MS;

export function itemEnd(item: Pick<ScheduleItem, 'start' | 'end'>): number {
  return isNumber(item.end) ? item.end : item.start + DEFAULT_ITEM_MS;
}

/** A key for the device-local calendar day of a time, for grouping and comparing days. */
export function localDayKey(at: number): string {
  const d = new Date(at);
  return `${d.getFullYear()}-${d.getMonth()}-${d.getDate()}`;
}
