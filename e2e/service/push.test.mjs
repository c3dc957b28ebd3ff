// Web Push from the service: its key, the subscriptions it accepts, and what
// reaches a push service. The push service here is a local HTTP receiver that
// holds a subscription's private key and auth secret, as a browser would, and
// opens each message with its own implementation of the decryption.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import net from 'node:net';
import { statSync } from 'node:fs';
import { join } from 'node:path';
import { createDecipheriv, createECDH, createHmac, createPublicKey, randomBytes, verify } from 'node:crypto';
import { startServer, api, sendOps, signInUser } from '../lib/server.mjs';
import { leadWithEvent, connect, joinAs } from './helpers.mjs';

const hmac = (key, ...data) => createHmac('sha256', key).update(Buffer.concat(data)).digest();

/** A subscription's secrets, as the browser keeps them. */
function subscriber() {
  const ecdh = createECDH('prime256v1');
  const publicKey = ecdh.generateKeys();
  const auth = randomBytes(16);
  return {
    keys: { p256dh: publicKey.toString('base64url'), auth: auth.toString('base64url') },
    /** Opens an aes128gcm body holding one record; answers the JSON inside. */
    open(body) {
      const salt = body.subarray(0, 16);
      assert.equal(body.readUInt32BE(16), 4096);
      const idLength = body[20];
      const senderKey = body.subarray(21, 21 + idLength);
      const sealed = body.subarray(21 + idLength);
      const shared = ecdh.computeSecret(senderKey);
      const ikm = hmac(hmac(auth, shared), Buffer.from('WebPush: info\0'), publicKey, senderKey, Buffer.from([1]));
      const prk = hmac(salt, ikm);
      const cek = hmac(prk, Buffer.from('Content-Encoding: aes128gcm\0\x01')).subarray(0, 16);
      const nonce = hmac(prk, Buffer.from('Content-Encoding: nonce\0\x01')).subarray(0, 12);
      const decipher = createDecipheriv('aes-128-gcm', cek, nonce);
      decipher.setAuthTag(sealed.subarray(-16));
      const plain = Buffer.concat([decipher.update(sealed.subarray(0, -16)), decipher.final()]);
      assert.equal(plain[plain.length - 1], 2, 'the only record is the last one');
      return JSON.parse(plain.subarray(0, -1).toString('utf8'));
    },
  };
}

/** Checks "vapid t={JWT}, k={key}" as a push service does; answers the JWT's claims. */
function vapidClaims(header, serviceKey) {
  const found = /^vapid t=([\w-]+)\.([\w-]+)\.([\w-]+), k=([\w-]+)$/.exec(header ?? '');
  assert.ok(found, `not a VAPID header: ${header}`);
  const [, head, claims, signature, key] = found;
  assert.equal(key, serviceKey);
  const point = Buffer.from(key, 'base64url');
  const publicKey = createPublicKey({
    format: 'jwk',
    key: {
      kty: 'EC',
      crv: 'P-256',
      x: point.subarray(1, 33).toString('base64url'),
      y: point.subarray(33).toString('base64url'),
    },
  });
  const signed = verify(
    'sha256',
    Buffer.from(`${head}.${claims}`),
    { key: publicKey, dsaEncoding: 'ieee-p1363' },
    Buffer.from(signature, 'base64url'),
  );
  assert.ok(signed, 'the JWT signature verifies with the service key');
  assert.deepEqual(JSON.parse(Buffer.from(head, 'base64url')), { typ: 'JWT', alg: 'ES256' });
  return JSON.parse(Buffer.from(claims, 'base64url'));
}

/** A push service on loopback: answers each path with the status set for it (201 by default). */
async function pushService() {
  const received = [];
  const answers = new Map();
  const waiters = [];
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      received.push({ path: req.url, method: req.method, headers: req.headers, body: Buffer.concat(chunks) });
      res.writeHead(answers.get(req.url) ?? 201).end();
      for (const w of waiters.splice(0)) w();
    });
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const base = `http://127.0.0.1:${server.address().port}`;
  return {
    base,
    origin: base,
    received,
    answers,
    /** Resolves once `count` messages have arrived in all. */
    async until(count) {
      const deadline = Date.now() + 15_000;
      while (received.length < count) {
        assert.ok(Date.now() < deadline, `only ${received.length} of ${count} push messages arrived`);
        await new Promise((done) => {
          waiters.push(done);
          setTimeout(done, 200);
        });
      }
      return received;
    },
    close: () => new Promise((done) => server.close(done)),
  };
}

let server;
before(async () => {
  server = await startServer();
});
after(async () => {
  await server?.stop();
});

test('the key is a P-256 point made once, kept in the data folder for its owner only, and the same after a restart', async () => {
  const { token } = await signInUser(server, 'key@example.com');
  const { key } = (await api(server, 'GET', '/api/push/key', { token })).body;
  const point = Buffer.from(key, 'base64url');
  assert.equal(point.length, 65);
  assert.equal(point[0], 4);
  assert.equal(statSync(join(server.dataDir, 'push-key.pem')).mode & 0o777, 0o600);
  assert.equal((await api(server, 'GET', '/api/push/key')).status, 401);

  await server.restart();
  const again = await signInUser(server, 'key2@example.com');
  assert.deepEqual((await api(server, 'GET', '/api/push/key', { token: again.token })).body, { key });
});

test("subscriptions: https outside the service's network, or loopback (over http too) only in the local trial mode; keys a real point and a 16-byte secret", async () => {
  const { token } = await signInUser(server, 'subs@example.com');
  const good = { endpoint: 'https://push.example.com/abc', expirationTime: null, keys: subscriber().keys };
  const subscribe = (target, sub) => api(target, 'POST', '/api/push', { token: target.token, body: { sub } });
  server.token = token;
  assert.deepEqual((await subscribe(server, good)).body, { ok: true });
  assert.deepEqual((await subscribe(server, { ...good, endpoint: 'http://127.0.0.1:9/x' })).body, { ok: true });
  const refused = { status: 400, body: { error: 'Invalid push subscription.' } };
  for (const bad of [
    { ...good, endpoint: 'http://push.example.com/abc' },
    { ...good, endpoint: 'https://169.254.169.254/latest/meta-data' },
    { ...good, endpoint: 'https://push.example.com/' + 'a'.repeat(2048) },
    { ...good, keys: { ...good.keys, p256dh: 'BPk_x-1' } },
    { ...good, keys: { ...good.keys, auth: 'aGk' } },
    null,
  ])
    assert.deepEqual(await subscribe(server, bad), refused);

  const strict = await startServer({ devCodes: false });
  try {
    strict.token = (await signInUser(strict, 'strict@example.com')).token;
    for (const endpoint of ['http://127.0.0.1:9/x', 'https://localhost/x', 'https://[::1]/x'])
      assert.deepEqual(await subscribe(strict, { ...good, endpoint }), refused);
    assert.deepEqual((await subscribe(strict, good)).body, { ok: true });
  } finally {
    await strict.stop();
  }
});

test('an assignment is pushed encrypted with a signed VAPID header; a gone subscription is dropped; preferences hold pushes back', async () => {
  const receiver = await pushService();
  try {
    const lead = await leadWithEvent(server, 'pushlead@example.com', { title: 'Harbour Gala' });
    const member = await joinAs(server, lead, 'pushed@example.com', 'member');
    const { key } = (await api(server, 'GET', '/api/push/key', { token: member.token })).body;
    const browser = subscriber();
    receiver.answers.set('/gone/2', 410);
    for (const path of ['/live/1', '/gone/2'])
      await api(server, 'POST', '/api/push', {
        token: member.token,
        body: { sub: { endpoint: `${receiver.base}${path}`, expirationTime: null, keys: browser.keys } },
      });

    const mine = await connect(server, lead.eventId, member.token);
    const boss = await connect(server, lead.eventId, lead.token);
    // Whatever the hour where the test runs: no quiet hours for this person.
    const setPrefs = (prefs) =>
      sendOps(mine.socket, [{ op: 'patch', kind: 'member', id: member.user.id, data: { prefs } }]);
    assert.equal((await setPrefs({ quiet: null }))[0].ok, true);
    const assign = async (id, title) => {
      const [result] = await sendOps(boss.socket, [
        { op: 'put', kind: 'task', id, data: { id, title, status: 'not_started', ownerId: member.user.id } },
      ]);
      assert.equal(result.ok, true, JSON.stringify(result));
    };

    await assign('taPush1', 'Book the brass band');
    const [first, second] = await receiver.until(2);
    assert.deepEqual([first.path, second.path].sort(), ['/gone/2', '/live/1']);
    const notif = await mine.socket.next((m) => m.t === 'notif');
    for (const message of [first, second]) {
      assert.equal(message.method, 'POST');
      assert.equal(message.headers['content-encoding'], 'aes128gcm');
      assert.ok(Number(message.headers.ttl) > 0);
      const claims = vapidClaims(message.headers.authorization, key);
      assert.equal(claims.aud, receiver.origin);
      assert.ok(claims.exp * 1000 > Date.now() && claims.exp * 1000 <= Date.now() + 86_400_000);
      assert.deepEqual(browser.open(message.body), {
        title: 'Book the brass band',
        body: notif.n.body,
        id: notif.n.id,
        prio: 'normal',
        link: 'task/taPush1',
        eid: lead.eventId,
      });
    }
    assert.match(notif.n.body, /gave you this task/);

    // Push delivery off: nothing is sent; back on, the next one goes to the remaining subscription only.
    await setPrefs({ quiet: null, delivery: { inApp: true, push: false, email: false } });
    await assign('taPush2', 'Held back');
    await setPrefs({ quiet: null });
    await assign('taPush3', 'Order the flowers');
    const all = await receiver.until(3);
    await new Promise((done) => setTimeout(done, 300));
    assert.equal(all.length, 3);
    assert.equal(all[2].path, '/live/1');
    assert.equal(browser.open(all[2].body).title, 'Order the flowers');

    // The person's own test reaches the push service too.
    assert.deepEqual((await api(server, 'POST', '/api/push/test', { token: member.token, body: {} })).body, {
      ok: true,
    });
    const [, , , test] = await receiver.until(4);
    assert.equal(browser.open(test.body).title, 'Test notification');
    const onScreen = await mine.socket.next((m) => m.t === 'notif' && m.n.type === 'system');
    assert.match(onScreen.n.id, /^nt/);
    assert.equal((await api(server, 'POST', '/api/push/test', { body: {} })).status, 401);
    mine.socket.close();
    boss.socket.close();
  } finally {
    await receiver.close();
  }
});

/**
 * A push service that never finishes an answer: by default it answers every
 * request a byte a second and never ends its status line; `silent`, it takes
 * the connection and says nothing.
 */
async function stallingPushService({ silent = false } = {}) {
  const open = new Set();
  let seen = 0;
  const server = net.createServer((socket) => {
    seen++;
    open.add(socket);
    if (!silent) socket.once('data', () => socket.write('HTTP/1.1 2'));
    const drip = silent ? undefined : setInterval(() => socket.write('0'), 1000);
    socket.on('error', () => {});
    socket.on('close', () => {
      clearInterval(drip);
      open.delete(socket);
    });
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return {
    base: `http://127.0.0.1:${server.address().port}`,
    /** Resolves once `count` requests are held open at once. */
    async holding(count) {
      const deadline = Date.now() + 15_000;
      while (open.size < count) {
        assert.ok(Date.now() < deadline, `only ${open.size} of ${count} requests held (${seen} seen)`);
        await new Promise((done) => setTimeout(done, 50));
      }
    },
    close() {
      for (const socket of open) socket.destroy();
      return new Promise((done) => server.close(done));
    },
  };
}

/** SIGTERM while pushes hang: the service exits 0 within 10 s (else it is killed). */
async function assertStopsWithin10s(own) {
  const status = await Promise.race([
    own.stop(),
    new Promise((done) => setTimeout(done, 10_000, 'still running 10 s after SIGTERM')),
  ]);
  if (typeof status !== 'object') await own.kill9().then(() => own.stop());
  assert.deepEqual(status, { code: 0, signal: null });
}

/** Signs `email` in and subscribes it at each endpoint; answers a function that asks for its test push. */
async function subscribedTester(own, email, endpoints) {
  const { token } = await signInUser(own, email);
  for (const endpoint of endpoints) {
    const sub = { endpoint, expirationTime: null, keys: subscriber().keys };
    assert.deepEqual((await api(own, 'POST', '/api/push', { token, body: { sub } })).body, { ok: true });
  }
  return () => api(own, 'POST', '/api/push/test', { token, body: {} });
}

test("a push service that answers a byte at a time holds up neither another person's push nor the stop", async () => {
  const own = await startServer();
  const slow = await stallingPushService();
  const fine = await pushService();
  let stopping = false;
  try {
    const subscribeTo = (base, email) => subscribedTester(own, email, [`${base}/sub`]);
    const dripped = [];
    for (let i = 0; i < 6; i++) dripped.push(await subscribeTo(slow.base, `drip${i}@example.com`));
    const other = await subscribeTo(fine.base, 'other@example.com');

    await dripped[0]();
    await slow.holding(1);
    await other();
    await fine.until(1);

    // Senders held by dripping answers, more pushes queued behind them: the stop still ends the service.
    for (const send of dripped.slice(1)) await send();
    await slow.holding(2);
    stopping = true;
    await assertStopsWithin10s(own);
  } finally {
    if (!stopping) await own.kill9().then(() => own.stop());
    await Promise.all([slow.close(), fine.close()]);
  }
});

test("four people with ten subscriptions each at a push service that never answers hold up neither another person's push nor the stop", async () => {
  const own = await startServer();
  const silent = await stallingPushService({ silent: true });
  const fine = await pushService();
  let stopping = false;
  try {
    const stalled = [];
    for (let i = 0; i < 4; i++) {
      const endpoints = Array.from({ length: 10 }, (_, j) => `${silent.base}/p${i}s${j}`);
      stalled.push(await subscribedTester(own, `stall${i}@example.com`, endpoints));
    }
    const other = await subscribedTester(own, 'other@example.com', [`${fine.base}/sub`]);

    for (let round = 0; round < 3; round++) for (const send of stalled) await send();
    await silent.holding(40);
    await other();
    await fine.until(1);

    stopping = true;
    await assertStopsWithin10s(own);
  } finally {
    if (!stopping) await own.kill9().then(() => own.stop());
    await Promise.all([silent.close(), fine.close()]);
  }
});
