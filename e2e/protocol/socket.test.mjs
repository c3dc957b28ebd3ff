// The event socket against the real service: sign-in through the mail drop,
// snapshots, operations seen by others, idempotent resends across restarts,
// conflicts, access refusals, direct-message privacy and crash durability.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import {
  startServer,
  api,
  signIn,
  codeFromMailDrop,
  connect as connectEvent,
  openSocket,
  sendOps,
  cid,
} from '../lib/server.mjs';

const COLLECTIONS = [
  'task',
  'activity',
  'member',
  'schedule',
  'vendor',
  'budget',
  'risk',
  'decision',
  'guest',
  'contact',
  'file',
  'message',
  'comment',
  'announcement',
  'feedback',
];

let server;
const people = {};
let eventId;

async function person(key, email, name) {
  const token = await signIn(server, email, name);
  const me = await api(server, 'GET', '/api/me', { token });
  people[key] = { token, id: me.body.id, name };
  return people[key];
}

/** A socket of `key`'s person after "hello": { socket, snap }. */
function connect(key) {
  return connectEvent(server, eventId, people[key].token);
}

async function invite(role) {
  const made = await api(server, 'POST', `/api/events/${eventId}/invites`, {
    token: people.ann.token,
    body: { role, label: '', days: 7, maxUses: 5 },
  });
  assert.equal(made.status, 200, JSON.stringify(made.body));
  return made.body.code;
}

before(async () => {
  server = await startServer({ devCodes: false });
  server.keepData = false;
});
after(async () => server?.stop());

test('sign-in works through the mail drop only, and a wrong code is refused in place', async () => {
  const asked = await api(server, 'POST', '/api/auth/code', { body: { email: ' Ann@Example.org ' } });
  assert.deepEqual(asked.body, { mailed: true });
  assert.ok(readdirSync(join(server.dataDir, 'mail')).some((f) => f.endsWith('.eml')));
  const code = codeFromMailDrop(server, 'ann@example.org');
  const wrong = await api(server, 'POST', '/api/auth/verify', {
    body: { email: 'ann@example.org', code: code === '000000' ? '111111' : '000000', name: 'Ann' },
  });
  assert.equal(wrong.status, 400);
  assert.equal(wrong.body.error, 'That code is wrong or has expired.');
  const ok = await api(server, 'POST', '/api/auth/verify', { body: { email: 'ann@example.org', code, name: 'Ann' } });
  assert.equal(ok.status, 200);
  assert.equal(ok.body.user.email, 'ann@example.org');
  assert.match(ok.body.user.id, /^us[0-9a-z]{10}$/);
  people.ann = { token: ok.body.token, id: ok.body.user.id, name: 'Ann' };
  const reused = await api(server, 'POST', '/api/auth/verify', { body: { email: 'ann@example.org', code, name: '' } });
  assert.equal(reused.status, 400, 'a code works once');
  assert.equal((await api(server, 'GET', '/api/me', { token: 'not-a-token' })).status, 401);
});

test('an event is created and every socket gets a full snapshot on hello', async () => {
  const start = Date.now() + 30 * 86_400_000;
  const created = await api(server, 'POST', '/api/events', {
    token: people.ann.token,
    body: { title: 'Harbour Gala', start, end: start + 4 * 3_600_000, tz: 'Europe/Paris' },
  });
  assert.equal(created.status, 200);
  eventId = created.body.id;
  assert.match(eventId, /^ev[0-9a-z]+$/);
  const { socket, snap } = await connect('ann');
  socket.close();
  assert.deepEqual(Object.keys(snap.state), ['meta', ...COLLECTIONS]);
  assert.equal(snap.state.meta.title, 'Harbour Gala');
  assert.match(snap.state.meta.color, /^#[0-9A-F]{6}$/);
  assert.equal(snap.state.member[people.ann.id].role, 'admin');
  assert.ok(snap.state.member[people.ann.id].icsKey, 'my own calendar key');
  assert.equal(snap.me, people.ann.id);
  assert.deepEqual(snap.notifs, []);
  assert.ok(Number.isInteger(snap.seq));

  for (const [key, email, name] of [
    ['bob', 'bob@example.org', 'Bob'],
    ['cat', 'cat@example.org', 'Cat'],
  ]) {
    await person(key, email, name);
    const joined = await api(server, 'POST', '/api/join', {
      token: people[key].token,
      body: { code: await invite('member') },
    });
    assert.deepEqual(joined.body, { id: eventId });
  }
  const overview = await api(server, 'GET', '/api/overview', { token: people.bob.token });
  assert.equal(overview.body.length, 1);
  assert.equal(overview.body[0].role, 'member');
  assert.equal(overview.body[0].unread, 0);
});

test('operations are acknowledged to the sender and reach a second person as a delta', async () => {
  const ann = await connect('ann');
  const bob = await connect('bob');
  assert.equal(bob.snap.state.member[people.ann.id].icsKey, undefined, "no other member's calendar key");
  const results = await sendOps(ann.socket, [
    {
      op: 'put',
      kind: 'task',
      id: 'taPlan1',
      data: { title: 'Book venue', status: 'not_started', ownerId: people.bob.id },
    },
  ]);
  assert.deepEqual(
    results.map((r) => [r.ok, r.id, r.status]),
    [[true, 'taPlan1', 'not_started']],
  );
  const delta = await bob.socket.next((m) => m.t === 'delta');
  assert.equal(delta.changes[0].kind, 'task');
  assert.equal(delta.changes[0].data.title, 'Book venue');
  assert.equal(delta.changes[0].data.by, people.ann.id);
  assert.ok(delta.seq > bob.snap.seq);
  ann.socket.close();
  bob.socket.close();
});

test('a resent cid is applied once, also after the service restarts', async () => {
  const ann = await connect('ann');
  const op = { cid: cid(), op: 'put', kind: 'task', id: 'taOnce', data: { title: 'First version' } };
  ann.socket.send({ t: 'ops', rid: 'r1', ops: [op] });
  const first = (await ann.socket.next((m) => m.t === 'ack')).results[0];
  ann.socket.send({ t: 'ops', rid: 'r2', ops: [{ ...op, op: 'patch', data: { title: 'Second version' } }, op] });
  const again = (await ann.socket.next((m) => m.t === 'ack')).results;
  assert.deepEqual(again, [first, first]);
  ann.socket.close();

  await server.restart();
  const after = await connect('ann');
  after.socket.send({ t: 'ops', rid: 'r3', ops: [{ ...op, data: { title: 'Third version' } }] });
  assert.deepEqual((await after.socket.next((m) => m.t === 'ack')).results, [first]);
  after.socket.send({ t: 'hello', since: 0 });
  const snap = await after.socket.next((m) => m.t === 'snap');
  assert.equal(snap.state.task.taOnce.title, 'First version');
  after.socket.close();
});

test('a patch over a newer change by someone else conflicts; patches of one person never do', async () => {
  const ann = await connect('ann');
  const bob = await connect('bob');
  const since = ann.snap.seq;
  const [bobs] = await sendOps(bob.socket, [
    { op: 'patch', kind: 'task', id: 'taPlan1', since, data: { title: 'Book the boathouse' } },
  ]);
  assert.equal(bobs.ok, true);
  const [anns] = await sendOps(ann.socket, [
    { op: 'patch', kind: 'task', id: 'taPlan1', since, data: { title: 'Book the hall', description: 'x' } },
  ]);
  assert.equal(anns.ok, false);
  assert.deepEqual(anns.conflicts, [{ by: 'Bob', field: 'title' }]);
  assert.equal(anns.error, undefined);

  const same = await sendOps(bob.socket, [
    { op: 'patch', kind: 'task', id: 'taPlan1', since, data: { title: 'Boathouse, north' } },
    { op: 'patch', kind: 'task', id: 'taPlan1', since, data: { title: 'Boathouse, south' } },
  ]);
  assert.deepEqual(
    same.map((r) => r.ok),
    [true, true],
  );
  bob.socket.send({ t: 'hello', since: 0 });
  const snap = await bob.socket.next((m) => m.t === 'snap');
  assert.equal(snap.state.task.taPlan1.title, 'Boathouse, south');
  assert.equal(snap.state.task.taPlan1.description, undefined, 'nothing of a conflicting patch is applied');
  ann.socket.close();
  bob.socket.close();
});

test('strangers, bad tokens, missing events and foreign origins are refused', async () => {
  await person('dan', 'dan@example.org', 'Dan');
  const stranger = await openSocket(server, eventId, people.dan.token);
  assert.equal((await stranger.closed).code, 4003);
  const badToken = await openSocket(server, eventId, 'nonsense');
  assert.equal((await badToken.closed).code, 4003);
  const missing = await openSocket(server, 'evnothere', people.ann.token);
  assert.equal((await missing.closed).code, 4004);
  const foreign = await openSocket(server, eventId, people.ann.token, { headers: { origin: 'https://evil.example' } });
  assert.equal((await foreign.closed).code, 1006, 'refused before the upgrade');
});

test('a direct message reaches its two people only, leads included', async () => {
  const ann = await connect('ann');
  const bob = await connect('bob');
  const cat = await connect('cat');
  const room = `dm:${[people.bob.id, people.cat.id].sort().join(':')}`;
  const [res] = await sendOps(bob.socket, [
    { op: 'put', kind: 'message', id: 'mePrivate', data: { room, text: 'just us' } },
  ]);
  assert.equal(res.ok, true);
  const toCat = await cat.socket.next((m) => m.t === 'delta');
  assert.equal(toCat.changes[0].data.text, 'just us');
  const toAnn = await ann.socket.next((m) => m.t === 'delta');
  assert.deepEqual(toAnn.changes, [], 'the lead gets the new seq only');
  ann.socket.send({ t: 'hello', since: 0 });
  const snap = await ann.socket.next((m) => m.t === 'snap');
  assert.equal(snap.state.message.mePrivate, undefined);
  const [intrude] = await sendOps(ann.socket, [
    { op: 'put', kind: 'message', id: 'meIntrude', data: { room, text: 'hi' } },
  ]);
  assert.equal(intrude.error, 'You cannot post in this conversation.');
  for (const s of [ann, bob, cat]) s.socket.close();
});

test("rights are the service's: own role, another member's settings, removal", async () => {
  const bob = await connect('bob');
  const cat = await connect('cat');
  const results = await sendOps(bob.socket, [
    { op: 'patch', kind: 'member', id: people.bob.id, data: { role: 'admin' } },
    { op: 'patch', kind: 'member', id: people.cat.id, data: { away: { from: 1, to: 2 } } },
    { op: 'put', kind: 'budget', id: 'buX', data: { label: 'Flowers' } },
    { op: 'del', kind: 'task', id: 'taOnce' },
  ]);
  assert.deepEqual(
    results.map((r) => r.error),
    [
      'Only coordinators can do this.',
      'You can only change your own settings.',
      'Only coordinators can do this.',
      'You cannot change this task.',
    ],
  );
  const ann = await connect('ann');
  const [removed] = await sendOps(ann.socket, [{ op: 'del', kind: 'member', id: people.cat.id }]);
  assert.equal(removed.ok, true);
  await cat.socket.next((m) => m.t === 'removed');
  assert.equal((await cat.socket.closed).code, 4003);
  const [lastAdmin] = await sendOps(ann.socket, [{ op: 'del', kind: 'member', id: people.ann.id }]);
  assert.equal(lastAdmin.error, 'An event needs at least one administrator.');
  ann.socket.close();
  bob.socket.close();
});

test('kill -9 during streams of operations from several sockets loses nothing that was acknowledged', async () => {
  // Four sockets at once: their messages are committed in groups; each socket's acks keep its order,
  // and its deltas, the other sockets' among its own, come in the order they were stored.
  const sockets = await Promise.all([0, 1, 2, 3].map(() => connect('ann')));
  const acked = [];
  sockets.forEach(({ socket, snap }, s) => {
    const mine = [];
    let seq = snap.seq;
    socket.ws.on('message', (data) => {
      const msg = JSON.parse(data.toString());
      if (msg.t === 'delta') {
        assert.ok(msg.seq > seq, `delta ${msg.seq} came after ${seq}`);
        seq = msg.seq;
      }
      if (msg.t !== 'ack') return;
      for (const r of msg.results) {
        assert.ok(r.ok, JSON.stringify(r));
        mine.push(r.id);
        acked.push(r.id);
      }
      assert.deepEqual(
        mine,
        mine.map((_, i) => `riStream${s}x${i}`),
        'acks come in the order sent',
      );
    });
    for (let i = 0; i < 150; i++)
      socket.send({
        t: 'ops',
        rid: `s${i}`,
        ops: [{ cid: cid(), op: 'put', kind: 'risk', id: `riStream${s}x${i}`, data: { title: `Risk ${i}` } }],
      });
  });
  while (acked.length < 40) await new Promise((ok) => setTimeout(ok, 5));
  await server.kill9();
  const seen = [...acked];
  assert.ok(seen.length >= 40);
  await server.restart();
  const after = await connect('ann');
  for (const id of seen) assert.ok(after.snap.state.risk[id], `${id} was acknowledged and must survive`);
  after.socket.close();
});

test('bad input gets an error or is ignored, and the service keeps running', async () => {
  const ann = await connect('ann');
  ann.socket.send('{not json');
  ann.socket.send({ t: 'nonsense' });
  ann.socket.send({ t: 'ops', rid: 'x', ops: 'not a list' });
  assert.deepEqual((await ann.socket.next((m) => m.t === 'ack')).results, []);
  const results = await sendOps(ann.socket, [
    { op: 'put', kind: 'task', id: 'ta/../../x', data: { title: 'a' } },
    { op: 'put', kind: 'task', id: '..', data: { title: 'a' } },
    { op: 'put', kind: 'task', id: '42', data: { title: 'a' } },
    { op: 'put', kind: 'widgets', id: 'wi1', data: {} },
    { op: 'explode', kind: 'task', id: 'ta1', data: {} },
    { op: 'put', kind: 'task', id: 'taSql', data: { title: "'); DROP TABLE records; --", status: 'bogus' } },
    { op: 'put', kind: 'task', id: 'taSql2', data: { title: "'); DROP TABLE records; --" } },
    { op: 'patch', kind: 'task', id: 'taGone', data: { title: 'a' } },
  ]);
  assert.deepEqual(
    results.map((r) => r.error ?? 'ok'),
    [
      'Malformed operation.',
      'Malformed operation.',
      'Malformed operation.',
      'Unknown collection.',
      'Malformed operation.',
      'Invalid value for status.',
      'ok',
      'This item no longer exists.',
    ],
  );
  ann.socket.send({
    t: 'ops',
    rid: 'y',
    ops: [
      { op: 'put', kind: 'task', id: 'taNoCid', data: {} },
      { cid: 'bad cid!', op: 'put' },
    ],
  });
  assert.deepEqual((await ann.socket.next((m) => m.t === 'ack')).results, [], 'ops without a valid cid are skipped');

  const big = await connect('ann');
  big.socket.send(JSON.stringify({ t: 'typing', room: 'x'.repeat(9 * 1024 * 1024) }));
  // 1009, or a reset when the service closes while the client is still writing.
  assert.ok([1009, 1006].includes((await big.socket.closed).code));

  const token = people.ann.token;
  const raw = await fetch(`${server.url}/api/events`, {
    method: 'POST',
    headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
    body: '{"title":',
  });
  assert.equal(raw.status, 400);
  assert.equal((await raw.json()).error, 'The request body is not valid JSON.');
  const huge = await fetch(`${server.url}/api/events`, {
    method: 'POST',
    headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
    body: JSON.stringify({ title: 'x'.repeat(2 * 1024 * 1024) }),
  });
  assert.equal(huge.status, 413);
  assert.equal((await huge.json()).error, 'The request is too large.');
  assert.equal((await api(server, 'DELETE', '/api/events/ev%2F..%2Fx', { token })).status, 404);
  assert.equal((await api(server, 'GET', '/api/unknown', { token })).status, 404);
  assert.equal((await api(server, 'PUT', '/api/me', { token })).status, 405);
  const dots = await fetch(`${server.url}/..%2F..%2Fetc%2Fpasswd`);
  assert.notEqual(await dots.text().then((t) => t.includes('root:')), true);

  ann.socket.send({ t: 'hello', since: 0 });
  const snap = await ann.socket.next((m) => m.t === 'snap');
  assert.equal(snap.state.task.taSql2.title, "'); DROP TABLE records; --");
  assert.ok(snap.state.task.taPlan1, 'stored data is intact');
  ann.socket.close();
});
