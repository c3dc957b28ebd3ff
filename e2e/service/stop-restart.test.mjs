// SIGTERM with people connected: every socket is told 1001, the service
// exits 0 within 5 s, and what was acknowledged before the stop is there
// after the restart. Peers that stop reading, pushes that hang and a commit
// that waits for the disk end it cleanly too.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createECDH, randomBytes } from 'node:crypto';
import net from 'node:net';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startServer, api, sendOps, cid, openSocket } from '../lib/server.mjs';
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

/** A push service on loopback that takes requests and never answers; `held` resolves at the first. */
async function silentPushService() {
  const open = new Set();
  let took;
  const held = new Promise((done) => (took = done));
  const server = net.createServer((socket) => {
    open.add(socket);
    socket.on('error', () => {});
    took();
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return {
    base: `http://127.0.0.1:${server.address().port}`,
    held,
    close() {
      for (const socket of open) socket.destroy();
      return new Promise((done) => server.close(done));
    },
  };
}

/** A subscription's public keys, as a browser makes them. */
function subscriptionKeys() {
  return {
    p256dh: createECDH('prime256v1').generateKeys().toString('base64url'),
    auth: randomBytes(16).toString('base64url'),
  };
}

// What each case leaves open as the stop begins; each resolves a clean-up.
const stopCases = [
  ['idle', async () => () => {}],
  [
    'with readers connected',
    async (server, lead) => {
      const sockets = [];
      for (let i = 0; i < 3; i++) sockets.push((await connect(server, lead.eventId, lead.token)).socket);
      assert.equal((await api(server, 'GET', '/api/me', { token: lead.token })).status, 200); // a keep-alive connection
      return async () => {
        for (const socket of sockets) assert.equal((await socket.closed).code, 1001);
      };
    },
  ],
  [
    'with a socket that stopped reading',
    async (server, lead) => {
      const socket = await openSocket(server, lead.eventId, lead.token);
      await socket.next((m) => m.t === 'presence');
      socket.ws.pause();
      socket.send({ t: 'hello', since: 0 });
      return () => socket.ws.terminate();
    },
  ],
  [
    'with a download whose reader stopped',
    async (server, lead) => {
      // More than the kernel's buffers on both ends hold: the answer is still being written at the stop.
      const res = await fetch(`${server.url}/api/events/${lead.eventId}/upload?name=big.bin`, {
        method: 'POST',
        headers: { authorization: `Bearer ${lead.token}`, 'content-type': 'application/octet-stream' },
        body: Buffer.alloc(20 << 20, 7),
      });
      assert.equal(res.status, 200);
      const { id } = await res.json();
      const socket = net.connect(server.port, '127.0.0.1');
      socket.on('error', () => {});
      socket.write(
        `GET /api/events/${lead.eventId}/files/${id}?token=${encodeURIComponent(lead.downloadKey)} HTTP/1.1\r\n` +
          'Host: 127.0.0.1\r\n\r\n',
      );
      await new Promise((done) => socket.once('data', done));
      socket.pause();
      await sleep(300);
      return () => socket.destroy();
    },
  ],
  [
    'with pushes hanging',
    async (server, lead) => {
      const receiver = await silentPushService();
      const sub = { endpoint: `${receiver.base}/sub`, expirationTime: null, keys: subscriptionKeys() };
      assert.deepEqual((await api(server, 'POST', '/api/push', { token: lead.token, body: { sub } })).body, {
        ok: true,
      });
      for (let i = 0; i < 3; i++)
        assert.equal((await api(server, 'POST', '/api/push/test', { token: lead.token, body: {} })).status, 200);
      await receiver.held;
      return () => receiver.close();
    },
  ],
];

for (const [name, leaveOpen] of stopCases) {
  test(`SIGTERM ${name} ends the service with exit 0 without waiting out its peers`, async (t) => {
    const server = await startServer();
    let cleanUp = () => {};
    try {
      const lead = await leadWithEvent(server, 'stop-case@example.com');
      cleanUp = await leaveOpen(server, lead);
      const started = performance.now();
      assert.deepEqual(await server.stop(), { code: 0, signal: null });
      const took = performance.now() - started;
      t.diagnostic(`exited ${took.toFixed(0)} ms after SIGTERM`);
      // The stop's own grace is half a second; the rest is room for a loaded sanitizer build, still short of
      // the seconds a peer that does not read could once hold it.
      assert.ok(took < 2500, `the stop took ${took.toFixed(0)} ms`);
    } finally {
      await cleanUp();
      await server.stop();
    }
  });
}

/** Holds the database's write lock from another process for `ms`; resolves once it is held, with its release. */
async function holdWriteLock(dbFile, ms) {
  const holder = spawn('sqlite3', [dbFile], { stdio: ['pipe', 'pipe', 'inherit'] });
  holder.stdin.write("BEGIN IMMEDIATE;\nSELECT 'held';\n");
  await new Promise((done) => holder.stdout.once('data', done));
  const released = sleep(ms).then(() => {
    holder.stdin.end('COMMIT;\n');
    return new Promise((done) => holder.once('exit', done));
  });
  return { released };
}

// The disk is slow: a commit still waits for it when the stop's grace ends,
// and messages of other sockets wait behind it. Those are let go before the
// network is, and the service ends cleanly once the commit is through.
test('a commit that outlasts the grace of the stop leaves the service ending cleanly, keeping every acknowledged change', async () => {
  const server = await startServer();
  server.keepData = true;
  try {
    const lead = await leadWithEvent(server, 'slow-disk@example.com');
    const sockets = [];
    for (let i = 0; i < 3; i++) sockets.push((await connect(server, lead.eventId, lead.token)).socket);
    const lock = await holdWriteLock(join(server.dataDir, 'quorvel.db'), 4500);
    const acked = [];
    const send = (socket, i) => {
      const put = taskOp(`Slow ${i}`);
      socket.send({ t: 'ops', rid: cid(), ops: [{ cid: cid(), ...put }] });
      return socket
        .next((m) => m.t === 'ack', 10_000)
        .then((m) => m.results[0].ok && acked.push(put.data.title))
        .catch(() => {});
    };
    const answers = [send(sockets[0], 0)]; // its commit waits for the lock
    await sleep(300);
    answers.push(send(sockets[1], 1), send(sockets[2], 2)); // queued behind it
    await sleep(300);

    await server.restart();
    await lock.released;
    await Promise.all(answers);
    assert.deepEqual(server.lastExit, { code: 0, signal: null });
    // The socket whose commit waited could not be told why: its thread was in the commit.
    await Promise.all(sockets.map((socket) => socket.closed));

    const titles = Object.values((await snapshot(server, lead.eventId, lead.token)).state.task ?? {}).map(
      (task) => task.title,
    );
    for (const title of acked) assert.ok(titles.includes(title), `${title} lost; have ${titles}`);
  } finally {
    server.keepData = false;
    await server.stop();
  }
});
