// SIGTERM with people connected: every socket is told 1001, the service
// exits 0 within 5 s, and what was acknowledged before the stop is there
// after the restart.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, api, sendOps, cid } from '../lib/server.mjs';
import { leadWithEvent, joinAs, connect, snapshot } from './helpers.mjs';

const taskOp = (title) => ({ op: 'put', kind: 'task', id: `t${cid()}`, data: { title, status: 'not_started' } });

test('a stop with sockets open closes them with 1001 and keeps every acknowledged change', async () => {
  const server = await startServer();
  server.keepData = true;
  try {
    const lead = await leadWithEvent(server, 'stop-lead@example.com');
    const member = await joinAs(server, lead, 'stop-member@example.com', 'member');
    const a = await connect(server, lead.eventId, lead.token);
    const b = await connect(server, lead.eventId, member.token);

    const acked = [];
    for (const title of ['First', 'Second']) {
      const [result] = await sendOps(a.socket, [taskOp(title)]);
      assert.equal(result.ok, true);
      acked.push(title);
    }
    // One more goes out as the stop begins: if it is acknowledged it must survive.
    const last = taskOp('In flight');
    a.socket.send({ t: 'ops', rid: cid(), ops: [{ cid: cid(), ...last }] });
    const lateAck = a.socket
      .next((m) => m.t === 'ack', 5000)
      .then(
        (m) => m.results[0].ok,
        () => false,
      );

    const stopped = Date.now();
    await server.restart();
    assert.deepEqual(server.lastExit, { code: 0, signal: null });
    assert.ok(Date.now() - stopped < 5000, `the stop took ${Date.now() - stopped} ms`);
    assert.equal((await a.socket.closed).code, 1001);
    assert.equal((await b.socket.closed).code, 1001);
    if (await lateAck) acked.push('In flight');

    // After the restart both people are back and see every acknowledged task.
    const titles = Object.values((await snapshot(server, lead.eventId, member.token)).state.task).map((t) => t.title);
    for (const title of acked) assert.ok(titles.includes(title), `${title} lost; have ${titles}`);
    const again = await connect(server, lead.eventId, lead.token);
    const [result] = await sendOps(again.socket, [taskOp('After restart')]);
    assert.equal(result.ok, true);
    again.socket.close();

    // A second stop, now with an HTTP keep-alive connection and a socket open.
    assert.equal((await api(server, 'GET', '/api/me', { token: lead.token })).status, 200);
    const c = await connect(server, lead.eventId, member.token);
    server.keepData = false;
    assert.deepEqual(await server.stop(), { code: 0, signal: null });
    assert.equal((await c.socket.closed).code, 1001);
  } finally {
    server.keepData = false;
    await server.stop();
  }
});

// Ten sockets keep sending, so the service commits their messages in groups,
// when the service is stopped (SIGTERM) or killed: every task it acknowledged
// is there after the restart, and nothing it never received.
for (const [how, stop] of [
  ['stopped', (server) => server.restart()],
  ['killed', async (server) => (await server.kill9(), server.restart())],
]) {
  test(`a service ${how} with groups of messages in flight keeps every acknowledged one`, async () => {
    const server = await startServer();
    server.keepData = true;
    try {
      const lead = await leadWithEvent(server, `group-${how}@example.com`);
      const member = await joinAs(server, lead, `group-${how}-m@example.com`, 'coordinator');
      const sockets = [];
      for (let i = 0; i < 10; i++)
        sockets.push((await connect(server, lead.eventId, i % 2 ? member.token : lead.token)).socket);

      const sent = new Set();
      const acked = [];
      let stopping = false;
      const senders = sockets.map(async (socket, s) => {
        for (let i = 0; !stopping; i++) {
          const title = `Group ${s}.${i}`;
          sent.add(title);
          socket.send({ t: 'ops', rid: cid(), ops: [{ cid: cid(), ...taskOp(title) }] });
          const ack = await socket.next((m) => m.t === 'ack', 5000).catch(() => null);
          if (!ack) return;
          if (ack.results[0].ok) acked.push(title);
        }
      });
      await new Promise((ok) => setTimeout(ok, 1500));
      stopping = true;
      await stop(server);
      await Promise.all(senders);
      assert.ok(acked.length > 20, `only ${acked.length} acknowledged before the stop`);

      const stored = Object.values((await snapshot(server, lead.eventId, lead.token)).state.task)
        .map((t) => t.title)
        .filter((t) => t.startsWith('Group '));
      const missing = acked.filter((t) => !stored.includes(t));
      assert.deepEqual(missing, [], `${missing.length} of ${acked.length} acknowledged tasks lost`);
      assert.ok(stored.every((t) => sent.has(t)));
    } finally {
      server.keepData = false;
      await server.stop();
    }
  });
}
