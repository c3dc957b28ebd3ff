// Small helpers over collections and identifiers.
import { changedSince, changeVersion } from './changeLog';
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
    const collection = state[kind] as unknown as Collection<RecordOf<K> & LiveRecord>;
    live = followedLiveItems(collection) ?? liveItems(collection);
    lists.set(kind, live);
  }
  return live;
}

export interface LiveRecord {
  id: string;
  del?: boolean;
}

/** The live list last made of each collection the store logs changes to, and the change it was made at. */
const followed = new WeakMap<object, { version: number; list: readonly LiveRecord[] }>();

/**
 * The live records of a collection whose changes are logged: the last list with the
 * records changed since put in their places, so a change to one of thousands of
 * records does not walk them all. Undefined for a collection without a log.
 */
function followedLiveItems<T extends LiveRecord>(collection: Collection<T>): readonly T[] | undefined {
  const version = changeVersion(collection);
  if (version === undefined) return undefined;
  const last = followed.get(collection);
  const changed = last && changedSince(collection, last.version);
  const list = (changed && withChanges(last.list as readonly T[], collection, changed)) ?? liveItems(collection);
  followed.set(collection, { version, list });
  return list;
}

/**
 * `list`, the live records of `collection` that `keep` takes, with the records `changed` as the
 * collection now holds them; undefined for a record it comes to take, whose place is not known,
 * or for a kept record that `samePlace` says has moved.
 */
export function withChanges<T extends LiveRecord>(
  list: readonly T[],
  collection: Collection<T>,
  changed: string[],
  keep: (record: T) => boolean = () => true,
  samePlace: (was: T, now: T) => boolean = () => true,
): readonly T[] | undefined {
  let next: T[] | undefined;
  for (const id of changed) {
    const record = collection[id];
    const live = !!record && !record.del && keep(record);
    const at = (next ?? list).findIndex((r) => r.id === id);
    if (at < 0) {
      if (live) return undefined;
      continue;
    }
    next ??= [...list];
    if (!live) next.splice(at, 1);
    else if (samePlace(next[at]!, record)) next[at] = record;
    else return undefined;
  }
  return next ?? list;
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

// The ids given out in the current millisecond: six random digits meet again
// about once in a large import made within one (2,300 ids: one time in 800),
// and a repeated id would overwrite a record or an operation's answer.
let idsMs = NaN;
const idsThisMs = new Set<string>();

/** A prefix, up to six random base-36 digits and the last four base-36 digits of the clock; drawn again when given out before in the same millisecond. */
export function newId(prefix = ''): string {
  const now = Date.now();
  if (now !== idsMs) {
    idsMs = now;
    idsThisMs.clear();
  }
  const time = now.toString(36).slice(-4);
  let id = '';
  // A few draws at most: a random source that repeats itself must not hang the page.
  for (let draw = 0; draw < 8 && (draw === 0 || idsThisMs.has(id)); draw++) {
    const random = Math.random().toString(36).split('.')[1] ?? '';
    id = prefix + random.slice(0, 6) + time;
  }
  idsThisMs.add(id);
  return id;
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
