// Small event states for tests: collections are given as lists and keyed by id in that order.
import type { CollectionRecords, EventMeta, EventState } from '../../model';

type Lists = { [K in keyof CollectionRecords]?: Partial<CollectionRecords[K]>[] };

const NAMES: (keyof CollectionRecords)[] = [
  'task',
  'activity',
  'member',
  'schedule',
  'vendor',
  'budget',
  'risk',
  'decision',
  'guest',
  'contact',
  'file',
  'message',
  'comment',
  'announcement',
  'feedback',
];

export function eventState(lists: Lists = {}, meta: Partial<EventMeta> = {}): EventState {
  const s: Record<string, unknown> = { meta: { title: 'Test Event', start: 0, end: 0, tz: 'UTC', ...meta } };
  for (const name of NAMES) {
    const map: Record<string, unknown> = {};
    for (const record of lists[name] ?? []) {
      const id = name === 'member' ? (record as { userId: string }).userId : (record as { id: string }).id;
      map[id] = name === 'member' ? { id, ...record } : record;
    }
    s[name] = map;
  }
  return s as unknown as EventState;
}
