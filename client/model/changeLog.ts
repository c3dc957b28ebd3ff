// Which records of a collection changed lately. Collections change in place, so lists
// derived from thousands of records cannot tell a change by identity; with this log they
// redo only the records that changed. Only the store's collections have a log.

/** Changes kept per collection; a list that fell further behind is worked out whole again. */
const KEPT = 64;

interface Log {
  /** Changes noted so far. */
  version: number;
  /** The last changes, oldest first: the id of a record set or replaced, null for a key removed. */
  ids: (string | null)[];
}

const logs = new WeakMap<object, Log>();

/** Keeps a log of the collection's changes from now on: the store's own state does. */
export function startChangeLog(collection: object): void {
  if (!logs.has(collection)) logs.set(collection, { version: 0, ids: [] });
}

/**
 * Notes that the record `id` of `collection` was set or replaced in place, or its key
 * removed (which moves the key to the end of map order if it comes back).
 */
export function noteRecordChange(collection: object, id: string, removed = false): void {
  startChangeLog(collection);
  const log = logs.get(collection)!;
  log.version++;
  log.ids.push(removed ? null : id);
  if (log.ids.length > KEPT) log.ids.splice(0, log.ids.length - KEPT);
}

/** The number of changes noted to the collection; undefined when none ever was (no log is kept). */
export function changeVersion(collection: object): number | undefined {
  return logs.get(collection)?.version;
}

/**
 * The ids of the records set or replaced since the collection was at `version`, each once;
 * undefined when a key was removed meanwhile, the log no longer reaches that far back, or there is no log.
 */
export function changedSince(collection: object, version: number): string[] | undefined {
  const log = logs.get(collection);
  if (!log || version > log.version) return undefined;
  const behind = log.version - version;
  if (behind > log.ids.length) return undefined;
  const ids = new Set<string>();
  for (const id of log.ids.slice(log.ids.length - behind)) {
    if (id === null) return undefined;
    ids.add(id);
  }
  return [...ids];
}
