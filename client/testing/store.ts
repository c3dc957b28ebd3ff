// An open event store on a hand-driven socket, for view tests: the real store, only the service is played by hand.
import 'fake-indexeddb/auto';
import { vi } from 'vitest';
import type { EventState } from '../model';
import { closeEventStore, openEventStore } from '../service';
import type { NotificationRecord } from '../service';
import { FakeSocket } from './fakeSocket';

/** `notifs`: the signed-in person's notifications in the snapshot. */
export function openTestEvent(state: EventState, me: string, notifs: NotificationRecord[] = []) {
  vi.stubGlobal('WebSocket', FakeSocket);
  localStorage.clear();
  closeEventStore();
  const st = openEventStore('ev1', me);
  const socket = FakeSocket.latest();
  socket.open();
  socket.receive({ t: 'snap', seq: 1, me, online: [me], feed: [], notifs, state });
  return { st, socket };
}

type SentOp = { op: string; kind: string; id: string; data?: Record<string, unknown>; cid: string };

/** The operations the page sent so far, each once (the store sends its whole queue again with each new one). */
export function sentOps(socket: FakeSocket): SentOp[] {
  const sent = socket.sentOfType('ops').flatMap((message: { ops: SentOp[] }) => message.ops);
  return [...new Map(sent.map((op: SentOp) => [op.cid, op])).values()];
}

/** What the page asked of the service so far, without the store's own keys (cid, since). */
export function sentChanges(socket: FakeSocket) {
  return sentOps(socket).map(({ op, kind, id, data }) => ({ op, kind, id, data }));
}

/** The service's acknowledgement of every operation sent so far, each with the given answer. */
export function acknowledge(socket: FakeSocket, answer: Record<string, unknown> = { ok: true }): void {
  socket.receive({ t: 'ack', results: sentOps(socket).map((op) => ({ cid: op.cid, ...answer })) });
}
