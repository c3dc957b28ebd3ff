// Builders for small event states in tests: lists in, ordered maps out.
import type { CollectionName, CollectionRecords, EventMeta, EventState, MemberRecord, TaskRecord } from './types';

export type StateParts = { meta?: Partial<EventMeta> } & {
  [K in Exclude<CollectionName, 'member'>]?: CollectionRecords[K][];
} & { member?: Omit<MemberRecord, 'id'>[] };

export const T0 = Date.UTC(2026, 5, 1, 12, 0); // Mon Jun 01 2026, 12:00 UTC

export function makeState(parts: StateParts = {}): EventState {
  const collection = <T extends { id: string }>(list: T[] | undefined) =>
    Object.fromEntries((list ?? []).map((record) => [record.id, record]));
  return {
    meta: { title: 'Test event', start: T0 + 30 * 86_400_000, end: T0 + 30 * 86_400_000 + 6 * 3_600_000, ...parts.meta },
    task: collection(parts.task),
    activity: collection(parts.activity),
    member: collection((parts.member ?? []).map((m) => ({ ...m, id: m.userId }))),
    schedule: collection(parts.schedule),
    vendor: collection(parts.vendor),
    budget: collection(parts.budget),
    risk: collection(parts.risk),
    decision: collection(parts.decision),
    guest: collection(parts.guest),
    contact: collection(parts.contact),
    file: collection(parts.file),
    message: collection(parts.message),
    comment: collection(parts.comment),
    announcement: collection(parts.announcement),
    feedback: collection(parts.feedback),
  };
}

/** A task titled by its id unless told otherwise. */
export function task(id: string, fields: Partial<TaskRecord> = {}): TaskRecord {
  return { id, title: id, ...fields };
}
