// @vitest-environment happy-dom
import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { EventStoreView } from './eventStore';
import { FakeSocket } from '../testing/fakeSocket';
import { EventStore } from './eventStore';
import { closeEventStore, currentEventStore, openEventStore } from './openStore';
import { saveOffline } from './offlineDb';
import { setSessionToken } from './session';
import { onChange } from './signal';
import { toastList } from './toasts';
import { liveTasks } from '../model';
import { acknowledge } from '../testing/store';

const T0 = Date.UTC(2026, 5, 1, 9, 0);

/** Lets the offline database finish its queued work. */
async function idle(): Promise<void> {
  for (let i = 0; i < 30; i++) await new Promise((resolve) => setImmediate(resolve));
}

function snapshot(seq: number, tasks: Record<string, object>, extra: object = {}) {
  return {
    t: 'snap',
    seq,
    me: 'usA',
    online: ['usA'],
    feed: [],
    notifs: [],
    // Only three collections: the others must come out as empty maps.
    state: {
      meta: { id: 'ev1', title: 'Gala' },
      task: tasks,
      member: { usA: { id: 'usA', userId: 'usA', role: 'admin' } },
    },
    ...extra,
  };
}

const venueTask = { ta1: { id: 'ta1', title: 'Book venue', status: 'todo' } };

/** A store whose socket is open and has had its snapshot. */
function onlineStore(tasks: Record<string, object> = venueTask, extra: object = {}) {
  const store = openEventStore('ev1', 'usA');
  const socket = FakeSocket.latest();
  socket.open();
  socket.receive(snapshot(5, tasks, extra));
  return { store, socket };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
  vi.setSystemTime(T0);
  vi.stubGlobal('indexedDB', new IDBFactory());
  vi.stubGlobal('WebSocket', FakeSocket);
  FakeSocket.made = [];
  localStorage.clear();
  toastList.length = 0;
  setSessionToken('tok-A');
});

afterEach(() => {
  closeEventStore();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('working offline', () => {
  test('edits made offline are answered queued, survive a reload, replay over the snapshot, go out in one message and leave on acknowledgement', async () => {
    const { store, socket } = onlineStore();
    vi.advanceTimersByTime(400); // the offline copy is written
    await idle();
    socket.close(1006);
    expect(store.conn).toBe('offline');

    const renamed = await store.patch('task', 'ta1', { title: 'Book hall', due: undefined });
    const added = await store.put('task', { title: 'Order flowers' });
    expect(renamed).toEqual({ ok: true, queued: true, id: 'ta1', confirmed: expect.any(Promise) });
    expect(added).toMatchObject({ ok: true, queued: true });
    expect(added.id).toMatch(/^ta/);
    expect(store.s!.task[added.id]).toMatchObject({ title: 'Order flowers', by: 'usA', ts: T0 + 400, pending: true });
    expect(store.outbox).toHaveLength(2);

    // Reload: a new store from local storage and the offline copy, with the service still unreachable.
    closeEventStore();
    const reloaded = openEventStore('ev1', 'usA');
    expect(reloaded.outbox.map((op) => op.op)).toEqual(['patch', 'put']);
    await idle();
    expect(reloaded.s!.task.ta1.title).toBe('Book hall');
    expect(reloaded.s!.task[added.id].pending).toBe(true);
    expect(reloaded.conn).toBe('connecting');

    const socket2 = FakeSocket.latest();
    socket2.open();
    expect(socket2.sent).toEqual([{ t: 'hello', since: 5 }]);
    socket2.receive(snapshot(6, { ta1: { id: 'ta1', title: 'Book venue', status: 'todo', owner: 'usB' } }));
    expect(reloaded.s!.task.ta1).toMatchObject({ title: 'Book hall', owner: 'usB' });
    const [opsFrame, ...more] = socket2.sentOfType('ops');
    expect(more).toEqual([]);
    expect(opsFrame.ops).toEqual([
      {
        op: 'patch',
        kind: 'task',
        id: 'ta1',
        data: { title: 'Book hall' },
        cid: expect.stringMatching(/^c/),
        since: 5,
      },
      {
        op: 'put',
        kind: 'task',
        id: added.id,
        data: { title: 'Order flowers', id: added.id },
        cid: expect.stringMatching(/^c/),
      },
    ]);

    socket2.receive({
      t: 'ack',
      results: opsFrame.ops.map((op: { cid: string; id: string }) => ({ cid: op.cid, ok: true, id: op.id })),
    });
    expect(reloaded.outbox).toEqual([]);
    vi.advanceTimersByTime(300); // the shorter outbox is written after the frame that shows it
    expect(localStorage.getItem('qv.outbox.ev1')).toBeNull();
    expect(socket2.sentOfType('hello')).toHaveLength(1);

    socket2.receive({
      t: 'delta',
      seq: 7,
      changes: [{ kind: 'task', id: added.id, data: { id: added.id, title: 'Order flowers', by: 'usA' } }],
    });
    expect(reloaded.s!.task[added.id].pending).toBeUndefined();
  });

  test("another person's saved copy of the event is never shown", async () => {
    saveOffline('ev:ev1', { uid: 'usB', state: { meta: { title: 'B saw this' } }, seq: 2, feed: [], notifs: [] });
    await idle();
    const store = openEventStore('ev1', 'usA');
    await idle();
    expect(store.s).toBeNull();
  });

  test('a socket that opened but has no snapshot yet still answers queued', async () => {
    const store = openEventStore('ev1', 'usA');
    FakeSocket.latest().open();
    await expect(store.del('task', 'ta9')).resolves.toEqual({
      ok: true,
      queued: true,
      id: 'ta9',
      confirmed: expect.any(Promise),
    });
    expect(FakeSocket.latest().sentOfType('ops')).toEqual([]);
  });

  test("a queued answer brings the service's own answer once the operation is acknowledged after reconnecting", async () => {
    const { store, socket } = onlineStore();
    socket.close(1006);
    const first = await store.act('checkin', '', { token: 'tokAda' });
    const second = await store.act('checkin', '', { token: 'tokNobody' });
    expect(first).toMatchObject({ ok: true, queued: true, id: expect.stringMatching(/^me/) });
    const heard: string[] = [];
    void first.confirmed!.then((r) => heard.push(`first ${r.guest}`));
    void second.confirmed!.then((r) => heard.push(`second ${r.error}`));

    const socket2 = FakeSocket.latest();
    socket2.open();
    socket2.receive(snapshot(6, venueTask));
    const [sent] = socket2.sentOfType('ops');
    // Answered out of order: each confirmation follows its own operation.
    socket2.receive({
      t: 'ack',
      results: [
        { cid: sent.ops[1].cid, ok: false, error: 'Not found' },
        { cid: sent.ops[0].cid, ok: true, already: false, guest: 'Ada' },
      ],
    });
    await idle();
    expect(heard).toEqual(['second Not found', 'first Ada']);
    // An online answer is the service's own and needs no second one.
    const online = store.act('checkin', 'gu1');
    socket2.receive({ t: 'ack', results: [{ cid: socket2.sentOfType('ops')[1].ops[0].cid, ok: true, guest: 'Bo' }] });
    await expect(online).resolves.not.toHaveProperty('confirmed');
  });

  test("one person's queued operations never go out under another person's session", async () => {
    const first = openEventStore('ev1', 'usA');
    await first.patch('task', 'ta1', { title: 'Mine' });
    closeEventStore();

    // Someone else signs in on this device and opens the same event.
    setSessionToken('tok-B');
    const other = openEventStore('ev1', 'usB');
    expect(other.outbox).toEqual([]);
    FakeSocket.latest().open();
    FakeSocket.latest().receive(snapshot(5, venueTask, { me: 'usB' }));
    void other.patch('task', 'ta1', { status: 'completed' });
    expect(FakeSocket.latest().sentOfType('ops')[0].ops).toHaveLength(1);
    FakeSocket.latest().receive({ t: 'ack', results: [{ cid: other.outbox[0].cid, ok: true }] });
    closeEventStore();

    // A store opened for the first person whose socket turns out to carry the other's session sends nothing of theirs.
    const mixedUp = openEventStore('ev1', 'usA');
    expect(mixedUp.outbox).toHaveLength(1);
    FakeSocket.latest().open();
    FakeSocket.latest().receive(snapshot(6, venueTask, { me: 'usB' }));
    expect(mixedUp.me).toBe('usB');
    expect(FakeSocket.latest().sentOfType('ops')).toEqual([]);
    closeEventStore();

    // The first person's change is still waiting for them.
    setSessionToken('tok-A');
    const back = openEventStore('ev1', 'usA');
    FakeSocket.latest().open();
    FakeSocket.latest().receive(snapshot(7, venueTask));
    expect(FakeSocket.latest().sentOfType('ops')[0].ops[0].data).toEqual({ title: 'Mine' });
    expect(back.s!.task.ta1.title).toBe('Mine');
  });

  test('when local storage refuses the outbox the operation is still kept and sent', async () => {
    const { store, socket } = onlineStore();
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    const answer = store.patch('task', 'ta1', { title: 'Book hall' });
    expect(store.outbox).toHaveLength(1);
    const [frame] = socket.sentOfType('ops');
    expect(frame.ops[0].data).toEqual({ title: 'Book hall' });
    socket.receive({ t: 'ack', results: [{ cid: frame.ops[0].cid, ok: true, id: 'ta1' }] });
    await expect(answer).resolves.toEqual({ cid: frame.ops[0].cid, ok: true, id: 'ta1' });
  });

  test.each([
    ['not JSON', '{oops'],
    ['not a list per person', '{"usA": "x"}'],
    ['a bare list of unknown owner', '[{"op":"del","kind":"task","id":"ta1","cid":"c1"}]'],
  ])('an outbox value that is %s gives an empty outbox', (_case, stored) => {
    localStorage.setItem('qv.outbox.ev1', stored);
    expect(openEventStore('ev1', 'usA').outbox).toEqual([]);
  });
});

describe('acknowledgements', () => {
  test.each([
    [
      'two conflicts',
      {
        ok: false,
        conflicts: [
          { by: 'u7', field: 'due' },
          { by: 'Dana', field: 'title' },
        ],
      },
      ['Not saved: u7 changed due first, Dana changed title first. Their version is kept.'],
    ],
    ['a refusal with a reason', { ok: false, error: 'You cannot change this task.' }, ['You cannot change this task.']],
    ['a refusal without a reason', { ok: false }, []],
  ])('%s: red toasts, the answer settles, and a fresh snapshot is asked for', async (_case, verdict, toasts) => {
    const { store, socket } = onlineStore();
    const answer = store.patch('task', 'ta1', { due: T0 });
    const cid = socket.sentOfType('ops')[0].ops[0].cid;
    socket.receive({ t: 'ack', results: [{ cid, ...verdict }] });
    await expect(answer).resolves.toEqual({ cid, ...verdict });
    expect(toastList.map((t) => [t.text, t.kind])).toEqual(toasts.map((text) => [text, 'bad']));
    expect(socket.sent.at(-1)).toEqual({ t: 'hello', since: 5 });
    expect(store.outbox).toEqual([]);
    // The service's snapshot then undoes the refused change.
    socket.receive(snapshot(5, venueTask));
    expect(store.s!.task.ta1).toEqual(venueTask.ta1);
  });

  test('a change is stored at once and found by a crashed page; its acknowledgement is stored off the frame, or when the page goes', () => {
    const { store, socket } = onlineStore();
    const setItem = vi.spyOn(localStorage, 'setItem');
    const removeItem = vi.spyOn(localStorage, 'removeItem');
    const writes = () => setItem.mock.calls.length + removeItem.mock.calls.length;
    // What a store opened afresh finds, while the first one never closes (a crash).
    const afterCrash = () => {
      const fresh = new EventStore('ev1', 'usA');
      fresh.close();
      return fresh.outbox.map((op) => op.data);
    };

    void store.patch('task', 'ta1', { title: 'Book hall' });
    expect(afterCrash()).toEqual([{ title: 'Book hall' }]);
    acknowledge(socket);
    expect(store.outbox).toEqual([]);
    // Sent again after a crash now, the service answers it from memory.
    expect(afterCrash()).toEqual([{ title: 'Book hall' }]);
    vi.advanceTimersByTime(299);
    expect(afterCrash()).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(afterCrash()).toEqual([]);
    expect(writes()).toBe(2);

    // A change before the acknowledgement is written writes both at once; leaving the page writes what waits.
    void store.patch('task', 'ta1', { title: 'Book barn' });
    acknowledge(socket);
    void store.patch('task', 'ta1', { title: 'Book farm' });
    expect(afterCrash()).toEqual([{ title: 'Book farm' }]);
    acknowledge(socket);
    window.dispatchEvent(new Event('pagehide'));
    expect(afterCrash()).toEqual([]);
    expect(writes()).toBe(2 + 3);
  });

  test('a batch larger than the service answers in one message goes out in parts until every operation is answered', async () => {
    const { store, socket } = onlineStore();
    const answers = store.ops(
      Array.from({ length: 2300 }, (_, i) => ({ op: 'put', kind: 'guest', data: { name: `G${i}` } })),
    );
    const ackAll = () => {
      const [last] = socket.sentOfType('ops').slice(-1);
      socket.receive({ t: 'ack', results: last.ops.map((op: { cid: string }) => ({ cid: op.cid, ok: true })) });
    };
    const sizes = () => socket.sentOfType('ops').map((m: { ops: unknown[] }) => m.ops.length);
    expect(sizes()).toEqual([1000]);
    ackAll();
    expect(sizes()).toEqual([1000, 1000]);
    ackAll();
    ackAll();
    expect(sizes()).toEqual([1000, 1000, 300]);
    const results = await answers;
    expect(results.filter((r) => r.ok)).toHaveLength(2300);
    expect(store.outbox).toEqual([]);
  });
});

describe('messages the service takes', () => {
  const MESSAGE_LIMIT = 8 * 1024 * 1024;
  const longName = (i: number) => `Guest ${i} `.padEnd(12 * 1024, 'x');

  test('a large import goes out in messages under the service limit until every operation is answered', async () => {
    const { store, socket } = onlineStore();
    const answers = store.ops(
      Array.from({ length: 1000 }, (_, i) => ({ op: 'put', kind: 'guest', data: { name: longName(i) } })),
    );
    const sent = () => socket.sentOfType('ops');
    for (let round = 0; store.outbox.length && round < 5; round++) {
      const [last] = sent().slice(-1);
      expect(JSON.stringify(last).length).toBeLessThan(MESSAGE_LIMIT);
      socket.receive({ t: 'ack', results: last.ops.map((op: { cid: string }) => ({ cid: op.cid, ok: true })) });
    }
    expect(sent().length).toBeGreaterThan(1);
    expect((await answers).filter((r) => r.ok)).toHaveLength(1000);
  }, 30_000);

  test('an operation too large for any message is refused on the device and holds up nothing after it', async () => {
    const { store, socket } = onlineStore();
    const result = await Promise.race([
      store.patch('task', 'ta1', { title: 'x'.repeat(MESSAGE_LIMIT + 1) }),
      new Promise((resolve) => setImmediate(() => resolve('no answer'))),
    ]);
    expect(result).toMatchObject({ ok: false, error: expect.stringContaining('too large') });
    expect(toastList.map((t) => t.text)).toEqual([expect.stringContaining('too large')]);
    expect(store.outbox).toEqual([]);
    expect(store.s!.task.ta1.title).toBe('Book venue');

    void store.patch('task', 'ta1', { title: 'Book hall' });
    expect(socket.sentOfType('ops').map((m: { ops: { data: object }[] }) => m.ops.map((op) => op.data))).toEqual([
      [{ title: 'Book hall' }],
    ]);
  });
});

describe('connecting', () => {
  test('retries back off from 0.8 s doubling to 30 s, each plus up to 0.4 s, and an open socket starts again from 0.8 s', () => {
    const jitter = vi.spyOn(Math, 'random').mockReturnValue(0.5);
    openEventStore('ev1', 'usA');
    const expected = [800, 1600, 3200, 6400, 12800, 25600, 30000, 30000];
    for (const delay of expected) {
      const before = FakeSocket.made.length;
      FakeSocket.latest().close(1006);
      vi.advanceTimersByTime(delay + 199);
      expect(FakeSocket.made.length).toBe(before);
      vi.advanceTimersByTime(1);
      expect(FakeSocket.made.length).toBe(before + 1);
    }
    jitter.mockReturnValue(0);
    FakeSocket.latest().open();
    FakeSocket.latest().close(1006);
    vi.advanceTimersByTime(800);
    expect(FakeSocket.made).toHaveLength(expected.length + 2);
  });

  test('a focus event while waiting connects at once; the waiting retry then starts no second socket', () => {
    const store = openEventStore('ev1', 'usA');
    FakeSocket.latest().close(1006);
    window.dispatchEvent(new Event('focus'));
    expect(FakeSocket.made).toHaveLength(2);
    expect(store.conn).toBe('connecting');
    vi.advanceTimersByTime(1200);
    expect(FakeSocket.made).toHaveLength(2);
  });

  test.each([4003, 4004])('after a %i refusal the store never reconnects, not even on focus or online', (code) => {
    const store = openEventStore('ev1', 'usA');
    FakeSocket.latest().open();
    FakeSocket.latest().close(code);
    expect(store).toMatchObject({ removed: true, conn: 'offline' });
    window.dispatchEvent(new Event('focus'));
    window.dispatchEvent(new Event('online'));
    vi.advanceTimersByTime(120_000);
    expect(FakeSocket.made).toHaveLength(1);
  });

  test('a "removed" message shows access loss but keeps reconnecting after an ordinary close', () => {
    const { store, socket } = onlineStore();
    socket.receive({ t: 'removed' });
    expect(store.removed).toBe(true);
    socket.close(1001);
    vi.advanceTimersByTime(1200);
    expect(FakeSocket.made).toHaveLength(2);
  });

  test("opening another event closes the first one's socket; reopening makes a new store", async () => {
    const first = openEventStore('ev1', 'usA');
    expect(openEventStore('ev1', 'usA')).toBe(first);
    openEventStore('ev2', 'usA');
    expect(FakeSocket.made[0].readyState).toBe(3);
    expect(FakeSocket.made[1].url).toMatch(/\/api\/events\/ev2\/ws\?token=tok-A&dev=/);
    expect(openEventStore('ev1', 'usA')).not.toBe(first);
    closeEventStore();
    expect(currentEventStore()).toBeNull();
  });
});

describe('what the service sends', () => {
  test('a delta before any state is dropped; the snapshot fills missing lists and collections', () => {
    const store = openEventStore('ev1', 'usA');
    const socket = FakeSocket.latest();
    socket.open();
    socket.receive({ t: 'delta', seq: 9, changes: [{ kind: 'task', id: 'ta1', data: { id: 'ta1' } }], log: [] });
    socket.receive('not json at all');
    expect(store.s).toBeNull();
    expect(store.seq).toBe(0);
    socket.receive({ ...snapshot(3, venueTask), feed: undefined, notifs: undefined });
    expect(store.s!.guest).toEqual({});
    expect(store.feed).toEqual([]);
    expect(store.conn).toBe('online');
  });

  test('a snapshot always wins over an offline copy that loads after it', async () => {
    saveOffline('ev:ev1', { uid: 'usA', state: { meta: { title: 'Saved copy' } }, seq: 2, feed: [], notifs: [] });
    await idle();
    const { store } = onlineStore();
    await idle();
    expect(store.s!.meta.title).toBe('Gala');
    expect(store.seq).toBe(5);
  });

  test('a delta replaces records whole, removes deleted ones, keeps my unacknowledged edit on top and puts its log newest first', () => {
    const feed = Array.from({ length: 499 }, (_, i) => ({
      seq: 499 - i,
      ts: T0,
      kind: 'task',
      id: 'ta1',
      summary: `old ${499 - i}`,
    }));
    const { store, socket } = onlineStore(
      {
        ta1: { id: 'ta1', title: 'Book venue', notes: 'x' },
        ta2: { id: 'ta2', title: 'Menu' },
        ta3: { id: 'ta3', title: 'Music' },
      },
      { feed },
    );
    void store.patch('task', 'ta3', { title: 'Band' });
    const before = store.s;
    socket.receive({
      t: 'delta',
      seq: 12,
      changes: [
        { kind: 'task', id: 'ta1', data: { id: 'ta1', title: 'Book the hall' } },
        { kind: 'task', id: 'ta2', data: { id: 'ta2', del: true } },
        { kind: 'task', id: 'ta3', data: { id: 'ta3', title: 'Music', owner: 'usB' } },
        { kind: 'meta', id: 'main', data: { title: 'Spring Gala' } },
      ],
      log: [10, 11, 12].map((seq) => ({ seq, ts: T0, kind: 'task', id: 'ta1', summary: `new ${seq}` })),
    });
    expect(store.s).not.toBe(before);
    expect(Object.keys(store.s!.task)).toEqual(['ta1', 'ta3']);
    expect(store.s!.task.ta1).toEqual({ id: 'ta1', title: 'Book the hall' });
    expect(store.s!.task.ta3).toEqual({ id: 'ta3', title: 'Band', owner: 'usB' });
    expect(store.s!.meta.title).toBe('Spring Gala');
    expect(store.seq).toBe(12);
    expect(store.feed).toHaveLength(500);
    expect(store.feed.slice(0, 4).map((e) => e.seq)).toEqual([12, 11, 10, 499]);
    expect(store.feed.at(-1)!.seq).toBe(3);
  });

  test('typing marks: one per person, older marks age out, and views are woken again 4.2 s later', async () => {
    const { store, socket } = onlineStore();
    socket.receive({ t: 'typing', room: 'event', uid: 'usB' });
    vi.advanceTimersByTime(1000);
    socket.receive({ t: 'typing', room: 'event', uid: 'usB' });
    expect(store.typing.event).toEqual([{ uid: 'usB', at: T0 + 1000 }]);
    await Promise.resolve();

    const wake = vi.fn();
    const stop = onChange(wake);
    vi.advanceTimersByTime(4200 - 1000);
    await Promise.resolve();
    expect(wake).toHaveBeenCalledTimes(1);
    stop();

    vi.advanceTimersByTime(900); // usB's mark is now 4,100 ms old
    socket.receive({ t: 'typing', room: 'event', uid: 'usC' });
    expect(store.typing.event).toEqual([{ uid: 'usC', at: T0 + 5100 }]);
  });

  test('notifications: a repeat moves to the front, read marks follow the service, and an alert shows as a toast in front', () => {
    vi.spyOn(document, 'hasFocus').mockReturnValue(true);
    const { store, socket } = onlineStore(venueTask, {
      notifs: [
        { id: 'nt1', title: 'Old', ts: T0 - 2 },
        { id: 'nt2', title: 'Older', ts: T0 - 3, read: T0 - 1 },
      ],
    });
    socket.receive({
      t: 'notif',
      n: { id: 'nt2', title: 'Venue', body: 'Contract signed', prio: 'critical', link: '#/task/ta1' },
    });
    expect(store.notifs.map((n) => n.id)).toEqual(['nt2', 'nt1']);
    expect(toastList.map((t) => [t.text, t.kind, t.link])).toEqual([['Venue: Contract signed', 'bad', '#/task/ta1']]);

    store.read(['nt1']);
    expect(socket.sentOfType('read')).toEqual([{ t: 'read', ids: ['nt1'], all: false }]);
    socket.receive({ t: 'read', all: true, at: T0 + 5 });
    expect(store.notifs.map((n) => n.read)).toEqual([T0 + 5, T0 + 5]);
  });

  test.each([
    ['bypass off', false, 'critical', []],
    ['bypass on', true, 'critical', ['bad']],
    ['no policy', undefined, 'critical', ['bad']],
    ['bypass on, not critical', true, 'high', []],
  ])('during my quiet hours, %s: a %s alert shows %j', (_case, bypass, prio, kinds) => {
    vi.spyOn(document, 'hasFocus').mockReturnValue(true);
    const quietAllDay = { quiet: { from: '00:00', to: '23:59' } };
    const { socket } = onlineStore(venueTask);
    const snap = snapshot(6, venueTask);
    snap.state.meta = {
      ...snap.state.meta,
      ...(bypass === undefined ? {} : { policy: { criticalBypassQuiet: bypass } }),
    } as typeof snap.state.meta;
    snap.state.member.usA = { ...snap.state.member.usA, prefs: quietAllDay } as typeof snap.state.member.usA;
    socket.receive(snap);
    socket.receive({ t: 'notif', n: { id: 'nt5', title: 'Stage', body: 'Power cut', prio } });
    expect(toastList.map((t) => t.kind)).toEqual(kinds);
  });

  test('reading while offline marks locally, keeps earlier read times, and sends nothing', () => {
    const { store, socket } = onlineStore(venueTask, {
      notifs: [{ id: 'nt1' }, { id: 'nt2', read: T0 - 10 }],
    });
    socket.close(1006);
    vi.setSystemTime(T0 + 60_000);
    store.read([], true);
    expect(store.notifs.map((n) => n.read)).toEqual([T0 + 60_000, T0 - 10]);
    expect(socket.sentOfType('read')).toEqual([]);
  });
});

describe('one redraw per change', () => {
  const started = { id: 'ta1', title: 'Book venue', status: 'in_progress', checklist: [{ id: 'c1', text: 'Call' }] };
  const stamps = { ver: 2, upd: T0, actualStart: T0, history: [{ s: 'in_progress', at: T0, by: 'usA' }] };

  test.each([
    ['the confirmation of my change: only the stamps differ', { ...started, ...stamps }, false],
    ['someone else changed a field too', { ...started, ...stamps, title: 'Book the venue' }, true],
    ['the service dropped a field I set', { ...stamps, id: 'ta1', title: 'Book venue', status: 'in_progress' }, true],
    [
      'a checklist item differs inside the list',
      { ...started, ...stamps, checklist: [{ id: 'c1', text: 'Call', done: true }] },
      true,
    ],
  ])('%s: records counted as changed = %s', (_case, theirs, counted) => {
    const { store, socket } = onlineStore({ ta1: { ...started, status: 'todo' } });
    void store.patch('task', 'ta1', { status: 'in_progress' });
    const before = store.recordsVersion;
    socket.receive({ t: 'delta', seq: 6, changes: [{ kind: 'task', id: 'ta1', data: theirs }], log: [] });
    // Every view still finds the service's copy in the state; only the count decides who draws.
    expect(store.s!.task.ta1).toEqual(theirs);
    expect(store.recordsVersion - before).toBe(counted ? 1 : 0);
  });

  test('new and removed records, the event record and my own put confirmed all count', () => {
    const { store, socket } = onlineStore();
    const version = () => store.recordsVersion;
    const steps: [string, object, number][] = [
      ['another person adds a task', { kind: 'task', id: 'ta2', data: { id: 'ta2', title: 'Cake' } }, 1],
      ['a task is removed', { kind: 'task', id: 'ta2', data: { del: true } }, 1],
      ['a removal of a task I never had', { kind: 'task', id: 'ta9', data: { del: true } }, 0],
      ['the event record changes', { kind: 'meta', id: 'ev1', data: { title: 'Gala' } }, 1],
    ];
    for (const [name, change, counted] of steps) {
      const before = version();
      socket.receive({ t: 'delta', seq: 7, changes: [change], log: [] });
      expect([name, version() - before]).toEqual([name, counted]);
    }
    // A put shows as pending until the service's copy (without the mark) arrives.
    void store.put('task', { id: 'ta3', title: 'Band' });
    const before = version();
    socket.receive({
      t: 'delta',
      seq: 8,
      changes: [{ kind: 'task', id: 'ta3', data: { id: 'ta3', title: 'Band', ver: 1 } }],
    });
    expect(version() - before).toBe(1);
  });
  test("the live tasks listed once per state follow every change: mine, the service's, a removal and its stamps", () => {
    const { store, socket } = onlineStore({
      ta1: { id: 'ta1', title: 'Book venue' },
      ta2: { id: 'ta2', title: 'Cake' },
    });
    const listed = () => liveTasks(store.s!).map((t) => `${t.id}:${t.status ?? '-'}:${t.ver ?? '-'}`);
    const steps: Array<[string, () => void, string[]]> = [
      ['the snapshot', () => undefined, ['ta1:-:-', 'ta2:-:-']],
      ['my change', () => void store.patch('task', 'ta1', { status: 'in_progress' }), ['ta1:in_progress:-', 'ta2:-:-']],
      [
        'its acknowledgement',
        () => socket.receive({ t: 'ack', results: [{ cid: socket.sentOfType('ops')[0].ops[0].cid, ok: true }] }),
        ['ta1:in_progress:-', 'ta2:-:-'],
      ],
      [
        'its confirmation, only stamps',
        () =>
          socket.receive({
            t: 'delta',
            seq: 6,
            changes: [
              { kind: 'task', id: 'ta1', data: { id: 'ta1', title: 'Book venue', status: 'in_progress', ver: 2 } },
            ],
          }),
        ['ta1:in_progress:2', 'ta2:-:-'],
      ],
      [
        'a removal by someone else',
        () => socket.receive({ t: 'delta', seq: 7, changes: [{ kind: 'task', id: 'ta2', data: { del: true } }] }),
        ['ta1:in_progress:2'],
      ],
      ['my new task', () => void store.put('task', { id: 'ta3', title: 'Band' }), ['ta1:in_progress:2', 'ta3:-:-']],
    ];
    for (const [name, step, expected] of steps) {
      listed(); // the state before the step has been listed already
      step();
      expect([name, listed()]).toEqual([name, expected]);
    }
  });
});

describe('what views may do with the store', () => {
  test('writes are typed by collection and the fields are read-only (checked by the type check)', () => {
    const misuse = (st: EventStoreView) => {
      // @ts-expect-error a misspelt collection
      void st.patch('tasks', 'ta1', { status: 'completed' });
      // @ts-expect-error a misspelt field
      void st.patch('task', 'ta1', { stauts: 'completed' });
      // @ts-expect-error a value the field cannot take
      void st.put('task', { title: 'Book band', status: 'done' });
      // @ts-expect-error the event record is patched, never put or deleted
      void st.del('meta', 'ev1');
      // @ts-expect-error only the store replaces its state
      st.s = null;
      // @ts-expect-error nor changes its lists in place
      st.notifs.push({ id: 'n1' });
      void st.patch('meta', 'ev1', { title: 'Gala' });
    };
    expect(misuse).toBeTypeOf('function');
  });
});
