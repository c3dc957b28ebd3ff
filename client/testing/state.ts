// Small event states for tests: collections are given as lists and keyed by id in that order.
import { emptyEventState } from '../model';
import type { CollectionName, CollectionRecords, EventMeta, EventState, MemberRecord, TaskRecord } from '../model';

/** Records need only their id (members their userId) and the fields the test is about. */
export type StateParts = { meta?: Partial<EventMeta> } & {
  [K in Exclude<CollectionName, 'member'>]?: (Partial<CollectionRecords[K]> & { id: string })[];
} & { member?: (Partial<MemberRecord> & { userId: string })[] };

export const T0 = Date.UTC(2026, 5, 1, 12, 0); // Mon Jun 01 2026, 12:00 UTC

/** Tasks without a title are titled by their id; members are keyed (and identified) by their user id. */
export function makeState(parts: StateParts = {}): EventState {
  const { meta, member, task, ...collections } = parts;
  const state = emptyEventState({
    title: 'Test event',
    start: T0 + 30 * 86_400_000,
    end: T0 + 30 * 86_400_000 + 6 * 3_600_000,
    ...meta,
  });
  const byId = (list: { id: string }[]) => Object.fromEntries(list.map((record) => [record.id, record]));
  for (const [name, list] of Object.entries(collections))
    (state as unknown as Record<string, object>)[name] = byId(list as { id: string }[]);
  state.task = byId((task ?? []).map((t) => (t.title === undefined ? { title: t.id, ...t } : t))) as EventState['task'];
  state.member = byId((member ?? []).map((m) => ({ ...m, id: m.userId }))) as EventState['member'];
  return state;
}

/** A task titled by its id unless told otherwise. */
export function task(id: string, fields: Partial<TaskRecord> = {}): TaskRecord {
  return { id, title: id, ...fields };
}
