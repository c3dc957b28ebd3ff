// An open event store on a hand-driven socket, for the page's view tests.
import 'fake-indexeddb/auto';
import { vi } from 'vitest';
import type { EventState } from '../../model';
import { closeEventStore, openEventStore } from '../../service';
import { FakeSocket } from '../../service/fakeSocket';

export function openTestEvent(state: EventState, me: string) {
  vi.stubGlobal('WebSocket', FakeSocket);
  localStorage.clear();
  closeEventStore();
  const st = openEventStore('ev1', me);
  const socket = FakeSocket.latest();
  socket.open();
  socket.receive({ t: 'snap', seq: 1, me, online: [me], feed: [], notifs: [], state });
  return { st, socket };
}

/** The operations the page sent so far. */
export function sentOps(
  socket: FakeSocket,
): Array<{ op: string; kind: string; id: string; data?: Record<string, unknown>; cid: string }> {
  return socket.sentOfType('ops').flatMap((message: { ops: never[] }) => message.ops);
}
