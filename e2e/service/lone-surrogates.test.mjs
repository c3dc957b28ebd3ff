// A browser text cut inside an emoji leaves half a surrogate pair, which
// JSON.stringify writes as a lone \u escape. The service reads it as U+FFFD,
// so the message is answered instead of waiting in the sender's outbox.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, api, cid, openSocket, sendOps } from '../lib/server.mjs';
import { leadWithEvent, snapshot } from './helpers.mjs';

let server;
let lead;
before(async () => {
  server = await startServer();
  lead = await leadWithEvent(server, 'surrogate-lead@example.com');
});
after(async () => {
  await server?.stop();
});

test('an ops message with lone surrogate escapes is acknowledged and stored with U+FFFD', async () => {
  const titles = [
    ['a\ud83db', 'a\ufffdb'],
    ['ends in half an emoji \ud83d', 'ends in half an emoji \ufffd'],
    ['\ude00 low half first', '\ufffd low half first'],
    ['whole emoji \ud83d\ude00', 'whole emoji 😀'],
  ];
  const ops = titles.map(([sent]) => ({
    op: 'put',
    kind: 'task',
    id: `t${cid()}`,
    data: { title: sent, status: 'not_started' },
  }));
  const socket = await openSocket(server, lead.eventId, lead.token);
  await socket.next((m) => m.t === 'presence');
  const results = await sendOps(socket, ops);
  socket.close();
  assert.deepEqual(
    results.map((r) => r.ok),
    ops.map(() => true),
  );

  const stored = (await snapshot(server, lead.eventId, lead.token)).state.task;
  assert.deepEqual(
    ops.map((op) => stored[op.id]?.title),
    titles.map(([, kept]) => kept),
  );
});

test('an HTTP body with a lone surrogate escape is read with U+FFFD', async () => {
  const patched = await api(server, 'PATCH', '/api/me', { token: lead.token, body: { name: 'Ana \ud83d' } });
  assert.equal(patched.status, 200);
  assert.equal((await api(server, 'GET', '/api/me', { token: lead.token })).body.name, 'Ana \ufffd');
});
