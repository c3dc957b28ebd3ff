// A stand-in for the open event store in view tests: it holds a state and records every operation.
import type { EventState } from '../../model';
// Types only: the service module is mocked with this file's store, so it must not be loaded from here.
import type { FeedEntry, NotificationRecord } from '../../service';

interface RecordedOp {
  op: 'put' | 'patch' | 'del' | 'act' | 'read';
  args: unknown[];
}

export interface FakeStore {
  eid: string;
  me: string;
  s: EventState;
  feed: FeedEntry[];
  notifs: NotificationRecord[];
  online: string[];
  conn: string;
  calls: RecordedOp[];
  /** What `act` answers; the default is a plain success. */
  actAnswer: Record<string, unknown>;
  put(...args: unknown[]): Promise<unknown>;
  patch(...args: unknown[]): Promise<unknown>;
  del(...args: unknown[]): Promise<unknown>;
  act(...args: unknown[]): Promise<unknown>;
  read(...args: unknown[]): void;
}

let current: FakeStore | null = null;

export function currentFake(): FakeStore | null {
  return current;
}

export function fakeStore(s: EventState, me: string, more: Partial<FakeStore> = {}): FakeStore {
  const calls: RecordedOp[] = [];
  const record =
    (op: RecordedOp['op']) =>
    (...args: unknown[]) => {
      calls.push({ op, args });
      return Promise.resolve(op === 'act' ? store.actAnswer : { ok: true });
    };
  const store: FakeStore = {
    eid: 'ev1',
    me,
    s,
    feed: [],
    notifs: [],
    online: [],
    conn: 'online',
    calls,
    actAnswer: { ok: true },
    put: record('put'),
    patch: record('patch'),
    del: record('del'),
    act: record('act'),
    read: (...args: unknown[]) => void calls.push({ op: 'read', args }),
    ...more,
  };
  current = store;
  return store;
}
