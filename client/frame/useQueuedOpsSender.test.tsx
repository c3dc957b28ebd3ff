// @vitest-environment happy-dom
import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { cleanup, render } from '@testing-library/preact';
import { act } from 'preact/test-utils';
import { closeEventStore, openEventStore, setSessionToken } from '../service';
import { FakeSocket } from '../testing/fakeSocket';
import { useQueuedOpsSender } from './useQueuedOpsSender';

function Probe(props: { uid: string }) {
  useQueuedOpsSender(props.uid);
  return null;
}

const socketsFor = (eventId: string) => FakeSocket.made.filter((s) => s.url.includes(`/events/${eventId}/ws`));
const queued = { op: 'put', kind: 'task', id: 'ta1', data: { id: 'ta1', title: 'Call florist' }, cid: 'c1' };

beforeEach(() => {
  vi.stubGlobal('WebSocket', FakeSocket);
  vi.stubGlobal('indexedDB', new IDBFactory());
  FakeSocket.made = [];
  localStorage.clear();
  setSessionToken('tok');
  localStorage.setItem('qv.outbox.evB', JSON.stringify({ u1: [queued] }));
});
afterEach(() => {
  cleanup();
  closeEventStore();
  vi.unstubAllGlobals();
});

test('queued changes of another event go out at start-up, on the online signal, and when the open event is live again', async () => {
  openEventStore('evA', 'u1');
  const storeSocket = () => socketsFor('evA').at(-1)!;
  render(<Probe uid="u1" />);
  expect(socketsFor('evB')).toHaveLength(1); // start-up
  socketsFor('evB')[0].close(1006);
  await Promise.resolve();

  window.dispatchEvent(new Event('online'));
  expect(socketsFor('evB')).toHaveLength(2);
  socketsFor('evB')[1].close(1006);
  await Promise.resolve();

  await act(async () => {
    storeSocket().open();
    storeSocket().receive({ t: 'snap', seq: 1, me: 'u1', state: { meta: { id: 'evA' } } });
  });
  expect(socketsFor('evB')).toHaveLength(3);
});
