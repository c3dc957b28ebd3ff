// A whole sample event goes into the service through the socket and comes back
// in the snapshot, in the same order; the overview counts its work.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { loadFixture } from '../../fixtures/events/index.mjs';
import { seedEvent } from '../lib/seed.mjs';
import { api, openSocket, signIn, startServer } from '../lib/server.mjs';

let server;
before(async () => {
  server = await startServer();
});
after(async () => server?.stop());

test('a seeded sample event comes back whole and in order', async () => {
  const token = await signIn(server, 'lead@example.org', 'Lead');
  const state = loadFixture('wedding', Date.now());
  const { eventId } = await seedEvent(server, token, state);
  const socket = await openSocket(server, eventId, token);
  socket.send({ t: 'hello', since: 0 });
  const snap = await socket.next((m) => m.t === 'snap');
  socket.close();
  for (const kind of ['task', 'activity', 'schedule', 'vendor', 'budget', 'risk', 'guest']) {
    const live = Object.entries(state[kind] ?? {})
      .filter(([, r]) => !r.del)
      .map(([id]) => id);
    assert.deepEqual(Object.keys(snap.state[kind]), live, kind);
  }
  const [card] = (await api(server, 'GET', '/api/overview', { token })).body;
  assert.equal(card.id, eventId);
  assert.equal(card.title, state.meta.title);
  assert.ok(Number.isInteger(card.readiness.score));
  assert.ok(card.counts.overdue > 0, 'the sample has overdue work');
});
