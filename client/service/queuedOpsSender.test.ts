// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { FakeSocket } from '../testing/fakeSocket';
import { closeEventStore, openEventStore } from './openStore';
import { loadOutbox, saveOutbox } from './outboxStorage';
import { sendQueuedOps } from './queuedOpsSender';
import { setSessionToken } from './session';
import type { Op } from './storeTypes';
import { toastList } from './toasts';

const put = (cid: string, title: string): Op => ({
  op: 'put',
  kind: 'task',
  id: `ta-${cid}`,
  data: { id: `ta-${cid}`, title },
  cid,
});

const snap = (me: string) => ({ t: 'snap', seq: 3, me, state: { meta: { id: 'x' } }, feed: [], notifs: [] });

/** The sockets opened so far, by event id. */
function socketsByEvent(): Record<string, FakeSocket[]> {
  const byEvent: Record<string, FakeSocket[]> = {};
  for (const socket of FakeSocket.made) {
    const eventId = decodeURIComponent(/\/events\/([^/]+)\/ws/.exec(socket.url)![1]);
    (byEvent[eventId] ??= []).push(socket);
  }
  return byEvent;
}

/** Drives one socket through the service's side: open, snapshot as `me`, acknowledge every op sent. */
function answer(socket: FakeSocket, me = 'usA', result: (op: Op) => object = (op) => ({ cid: op.cid, ok: true })) {
  socket.open();
  socket.receive(snap(me));
  const [frame] = socket.sentOfType('ops');
  if (frame) socket.receive({ t: 'ack', results: frame.ops.map(result) });
  return frame?.ops as Op[] | undefined;
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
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
});

describe('sending queued operations of events that are not open', () => {
  test("each event with the person's queue gets one socket: hello, then after the snapshot the queue in order, then it closes", async () => {
    saveOutbox('evA', 'usA', [put('c1', 'Call florist'), put('c2', 'Book band')]);
    saveOutbox('evB', 'usA', [put('c3', 'Print menus')]);
    saveOutbox('evC', 'usB', [put('c4', 'Not mine')]);

    const sending = sendQueuedOps('usA');
    const sockets = socketsByEvent();
    expect(Object.keys(sockets).sort()).toEqual(['evA', 'evB']);
    const a = sockets.evA[0];
    a.open();
    expect(a.sent).toEqual([{ t: 'hello', since: 0 }]);
    expect(a.sentOfType('ops')).toEqual([]); // not before the service said whose socket it is

    expect(answer(sockets.evA[0])?.map((op) => op.cid)).toEqual(['c1', 'c2']);
    expect(answer(sockets.evB[0])?.map((op) => op.cid)).toEqual(['c3']);
    await sending;

    expect(a.sentOfType('ops')).toHaveLength(1);
    expect(a.readyState).toBe(3);
    expect(loadOutbox('evA', 'usA')).toEqual([]);
    expect(loadOutbox('evB', 'usA')).toEqual([]);
    expect(loadOutbox('evC', 'usB')).toHaveLength(1);

    // Nothing left to send: no socket at all.
    await sendQueuedOps('usA');
    expect(FakeSocket.made).toHaveLength(2);
  });

  test('a second call while a send is under way opens no second socket, and the queue goes out once', async () => {
    saveOutbox('evD', 'usA', [put('c1', 'Call florist')]);
    const first = sendQueuedOps('usA');
    const second = sendQueuedOps('usA');
    await second;
    expect(FakeSocket.made).toHaveLength(1);
    answer(FakeSocket.latest());
    await first;
    expect(FakeSocket.latest().sentOfType('ops')).toHaveLength(1);
  });

  test('a queue larger than one message goes out in messages under the service limit, the rest waiting for the next send', async () => {
    const ops = Array.from({ length: 800 }, (_, i) => put(`c${i}`, `Guest ${i} `.padEnd(12 * 1024, 'x')));
    saveOutbox('evL', 'usA', ops);
    const sending = sendQueuedOps('usA');
    const sent = answer(FakeSocket.latest())!;
    await sending;
    expect(JSON.stringify({ t: 'ops', rid: 'r', ops: sent }).length).toBeLessThan(8 * 1024 * 1024);
    expect(loadOutbox('evL', 'usA')).toEqual(ops.slice(sent.length));
    expect(sent.length).toBeGreaterThan(0);
  }, 30_000);

  test('an operation queued while the others were on their way stays queued', async () => {
    saveOutbox('evE', 'usA', [put('c1', 'Call florist')]);
    const sending = sendQueuedOps('usA');
    const socket = FakeSocket.latest();
    socket.open();
    socket.receive(snap('usA'));
    saveOutbox('evE', 'usA', [...loadOutbox('evE', 'usA'), put('c2', 'Book band')]);
    socket.receive({ t: 'ack', results: [{ cid: 'c1', ok: true }] });
    await sending;
    expect(loadOutbox('evE', 'usA').map((op) => op.cid)).toEqual(['c2']);
  });

  test.each([
    [
      'the socket closes before the acknowledgement',
      (s: FakeSocket) => (s.open(), s.receive(snap('usA')), s.close(1006)),
    ],
    ['the service never answers', () => vi.advanceTimersByTime(20_000)],
    ['the socket turns out to be another person’s session', (s: FakeSocket) => (s.open(), s.receive(snap('usB')))],
    ['the socket cannot be opened at all', (s: FakeSocket) => s.close(1006)],
  ])('when %s the queue stays and the next call sends it again', async (_case, fail) => {
    const eventId = `evF-${FakeSocket.made.length}-${Math.random()}`;
    saveOutbox(eventId, 'usA', [put('c1', 'Call florist')]);
    const sending = sendQueuedOps('usA');
    fail(FakeSocket.latest());
    await sending;
    expect(loadOutbox(eventId, 'usA').map((op) => op.cid)).toEqual(['c1']);

    const again = sendQueuedOps('usA');
    expect(FakeSocket.made).toHaveLength(2);
    answer(FakeSocket.latest());
    await again;
    expect(loadOutbox(eventId, 'usA')).toEqual([]);
  });

  test.each([4003, 4004])('access lost (%i) keeps the queue and is not tried again', async (code) => {
    const eventId = `evG${code}`;
    saveOutbox(eventId, 'usA', [put('c1', 'Call florist')]);
    const sending = sendQueuedOps('usA');
    FakeSocket.latest().close(code);
    await sending;
    await sendQueuedOps('usA');
    expect(FakeSocket.made).toHaveLength(1);
    expect(loadOutbox(eventId, 'usA')).toHaveLength(1);
  });

  test('a refused operation is told as a red toast and leaves the queue like an accepted one', async () => {
    saveOutbox('evH', 'usA', [put('c1', 'Call florist'), put('c2', 'Book band')]);
    const sending = sendQueuedOps('usA');
    answer(FakeSocket.latest(), 'usA', (op) =>
      op.cid === 'c2' ? { cid: op.cid, ok: false, error: 'Only the team can add tasks.' } : { cid: op.cid, ok: true },
    );
    await sending;
    expect(toastList.map((t) => [t.text, t.kind])).toEqual([['Only the team can add tasks.', 'bad']]);
    expect(loadOutbox('evH', 'usA')).toEqual([]);
  });

  test('the open event is left to its own store', async () => {
    saveOutbox('evI', 'usA', [put('c1', 'Call florist')]);
    openEventStore('evI', 'usA');
    const storeSockets = FakeSocket.made.length;
    await sendQueuedOps('usA');
    expect(FakeSocket.made).toHaveLength(storeSockets);
  });
});
