// Builders for small event states in tests: lists in, ordered maps out.
import { emptyEventState } from './records';
import type { CollectionName, CollectionRecords, EventMeta, EventState, MemberRecord, TaskRecord } from './types';

export type StateParts = { meta?: Partial<EventMeta> } & {
  [K in Exclude<CollectionName, 'member'>]?: CollectionRecords[K][];
} & { member?: Omit<MemberRecord, 'id'>[] };

export const T0 = Date.UTC(2026, 5, 1, 12, 0); // Mon Jun 01 2026, 12:00 UTC

export function makeState(parts: StateParts = {}): EventState {
  const { meta, member, ...collections } = parts;
  const state = emptyEventState({
    title: 'Test event',
    start: T0 + 30 * 86_400_000,
    end: T0 + 30 * 86_400_000 + 6 * 3_600_000,
    ...meta,
  });
  const byId = <T extends { id: string }>(list: T[]) => Object.fromEntries(list.map((record) => [record.id, record]));
  for (const [name, list] of Object.entries(collections))
    (state as unknown as Record<string, object>)[name] = byId(list as { id: string }[]);
  state.member = byId((member ?? []).map((m) => ({ ...m, id: m.userId })));
  return state;
}

/** A task titled by its id unless told otherwise. */
export function task(id: string, fields: Partial<TaskRecord> = {}): TaskRecord {
  return { id, title: id, ...fields };
}
