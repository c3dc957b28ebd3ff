// How snapshots, deltas and my own operations change an event state.
// Collections change in place, each change noted in the collection's log; the top-level record is
// replaced so views comparing it by identity see each change.
import { COLLECTION_NAMES, noteRecordChange, startChangeLog, type EventState } from '../model';
import type { Op, StateChange } from './storeTypes';

type AnyRecord = Record<string, unknown>;
type AnyCollection = Record<string, AnyRecord>;

function isRecord(value: unknown): value is AnyRecord {
  return !!value && typeof value === 'object' && !Array.isArray(value);
}

/** A record id that can be used as a key of a collection object. */
function isUsableId(id: unknown): id is string {
  return typeof id === 'string' && id !== '__proto__';
}

function collectionOf(state: EventState, kind: string): AnyCollection | undefined {
  return (COLLECTION_NAMES as readonly string[]).includes(kind)
    ? (state[kind as keyof EventState] as unknown as AnyCollection)
    : undefined;
}

/** A snapshot's state with every missing collection as an empty map; null when it is not a state at all. */
export function normalizeState(raw: unknown): EventState | null {
  if (!isRecord(raw)) return null;
  const state = { ...raw, meta: isRecord(raw.meta) ? raw.meta : {} } as AnyRecord;
  for (const name of COLLECTION_NAMES) {
    if (!isRecord(state[name])) state[name] = {};
    startChangeLog(state[name] as object);
  }
  return state as unknown as EventState;
}

/**
 * What the service stamps on a record it accepted: its version, time, status
 * history and the start and completion times of a status change.
 */
const SERVICE_STAMPS = new Set(['ver', 'upd', 'history', 'actualStart', 'doneAt']);

/** The service's copy differs from mine only in its stamps: it confirms a change I already show. */
export function confirms(mine: object | undefined, theirs: object): boolean {
  if (!mine) return false;
  const [a, b] = [mine as AnyRecord, theirs as AnyRecord];
  const fields = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const field of fields) {
    if (SERVICE_STAMPS.has(field)) continue;
    if (a[field] !== b[field] && JSON.stringify(a[field]) !== JSON.stringify(b[field])) return false;
  }
  return true;
}

/**
 * Applies the service's whole records in order; answers the new top-level
 * record, and whether anything changed besides the service's stamps on
 * records I already show that way.
 */
export function applyServerChanges(
  state: EventState,
  changes: readonly StateChange[],
): { state: EventState; shown: boolean } {
  let meta = state.meta;
  let shown = false;
  for (const change of changes) {
    if (!isRecord(change) || !isRecord(change.data)) continue;
    if (change.kind === 'meta') {
      meta = change.data as unknown as EventState['meta'];
      shown = true;
      continue;
    }
    const collection = collectionOf(state, change.kind);
    if (!collection || !isUsableId(change.id)) continue;
    if (change.data.del) {
      shown ||= change.id in collection;
      delete collection[change.id];
      noteRecordChange(collection, change.id, true);
    } else {
      shown ||= !confirms(collection[change.id], change.data);
      collection[change.id] = change.data;
      noteRecordChange(collection, change.id);
    }
  }
  return { state: { ...state, meta }, shown };
}

/** My operation applied at once, before the service confirms it; answers the new top-level record, or the same one when nothing changed. */
export function applyLocalOp(state: EventState, op: Op, me: string, now: number): EventState {
  if (op.op === 'act') return state;
  const data = op.data ?? {};
  if (op.kind === 'meta') {
    return op.op === 'patch' ? { ...state, meta: { ...state.meta, ...data } } : state;
  }
  const collection = collectionOf(state, op.kind);
  if (!collection || !isUsableId(op.id)) return state;
  const existing = collection[op.id];
  if (op.op === 'del') {
    if (!existing) return state;
    delete collection[op.id];
  } else if (existing) {
    collection[op.id] = { ...existing, ...data };
  } else if (op.op === 'put') {
    collection[op.id] = { ...data, id: op.id, by: me, ts: data.ts ?? now, pending: true };
  } else {
    return state;
  }
  noteRecordChange(collection, op.id, op.op === 'del');
  return { ...state };
}
