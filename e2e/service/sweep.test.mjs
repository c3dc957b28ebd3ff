// Work the service does on its own clock: late schedule items and task
// reminders. The sweep runs when the service starts and every 30 seconds.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, sendOps } from '../lib/server.mjs';
import { leadWithEvent, connect, snapshot } from './helpers.mjs';

let server;
before(async () => {
  server = await startServer();
});
after(async () => {
  await server?.stop();
});

async function eventually(check, ms = 15_000) {
  const until = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value || Date.now() > until) return value;
    await new Promise((ok) => setTimeout(ok, 100));
  }
}

test('a planned item past its start becomes late, and a reminder falls due once', async () => {
  const lead = await leadWithEvent(server, 'sweep@example.com');
  const { socket } = await connect(server, lead.eventId, lead.token);
  const now = Date.now();
  await sendOps(socket, [
    {
      op: 'put',
      kind: 'schedule',
      id: 'sLate',
      data: { title: 'Speeches', start: now - 10 * 60_000, status: 'planned' },
    },
    {
      op: 'put',
      kind: 'schedule',
      id: 'sSoon',
      data: { title: 'Dessert', start: now + 60 * 60_000, status: 'planned' },
    },
    { op: 'put', kind: 'schedule', id: 'sDone', data: { title: 'Toast', start: now - 60 * 60_000, status: 'done' } },
    // Its reminder falls due a second from now: while the service is down.
    {
      op: 'put',
      kind: 'task',
      id: 'tDue',
      data: {
        title: 'Pay the band',
        status: 'in_progress',
        ownerId: lead.user.id,
        due: now + 60 * 60_000 + 1_000,
        reminders: [60],
      },
    },
  ]);
  socket.close();
  await server.kill9();
  await new Promise((ok) => setTimeout(ok, Math.max(0, now + 1_200 - Date.now())));
  await server.restart();

  const swept = await eventually(async () => {
    const snap = await snapshot(server, lead.eventId, lead.token);
    return snap.state.schedule.sLate.status === 'late' && snap;
  });
  assert.ok(swept, 'the late item was marked');
  assert.equal(swept.state.schedule.sSoon.status, 'planned');
  assert.equal(swept.state.schedule.sDone.status, 'done');
  assert.ok(swept.feed.some((e) => e.id === 'sLate' && e.summary === '"Speeches" is running late'));
  const reminders = swept.notifs.filter((n) => n.link === 'task/tDue');
  assert.equal(reminders.length, 1);
  assert.equal(reminders[0].prio, 'high');

  // A ripple into the future makes the late item planned again.
  const again = await connect(server, lead.eventId, lead.token);
  const [rippled] = await sendOps(again.socket, [
    { op: 'act', kind: 'meta', id: 'sLate', data: { name: 'ripple', mins: 30 } },
  ]);
  assert.equal(rippled.moved, 1);
  const delta = await again.socket.next((m) => m.t === 'delta');
  assert.equal(delta.changes[0].data.status, 'planned');
  again.socket.close();
});
