// The actions the service alone applies: ripple, hand-over, check-in,
// acknowledgement, event mode and reminders, plus approval on completion.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { startServer, api, sendOps } from '../lib/server.mjs';
import { seedEvent } from '../lib/seed.mjs';
import { loadFixture } from '../../fixtures/events/index.mjs';
import { leadWithEvent, connect, joinAs, act } from './helpers.mjs';

const cascade = JSON.parse(readFileSync(new URL('../../fixtures/vectors/cascade.json', import.meta.url), 'utf8'));

let server;
before(async () => {
  server = await startServer();
});
after(async () => {
  await server?.stop();
});

test('ripple moves exactly the items the shared preview names and reports how many', async () => {
  const lead = await leadWithEvent(server, 'ripple@example.com');
  for (const c of cascade.cases) {
    const { meta, task, schedule } = c.state ?? loadFixture(c.fixture);
    const { eventId } = await seedEvent(server, lead.token, { meta, task, schedule });
    const { socket, snap } = await connect(server, eventId, lead.token);
    const result = await act(socket, c.item, { name: 'ripple', mins: c.mins });
    const expected = c.expected.moved.map((m) => m.id);
    if (!snap.state.schedule[c.item]) {
      assert.deepEqual([result.ok, result.error], [false, 'This item no longer exists.'], c.name);
      socket.close();
      continue;
    }
    assert.equal(result.ok, true, c.name);
    assert.equal(result.moved, expected.length, c.name);
    const delta = await socket.next((m) => m.t === 'delta');
    assert.deepEqual(delta.changes.map((ch) => ch.id).sort(), [...expected].sort(), c.name);
    for (const ch of delta.changes) {
      const was = snap.state.schedule[ch.id];
      assert.equal(ch.data.start, was.start + c.mins * 60_000, c.name);
      assert.equal(ch.data.delayMins, (was.delayMins ?? 0) + c.mins, c.name);
      if (was.end !== undefined) assert.equal(ch.data.end, was.end + c.mins * 60_000);
    }
    assert.equal(delta.log.length, expected.length, c.name);
    socket.close();
  }
});

test('ripple refuses a bad delay and non-coordinators, and notifies the owners it moved', async () => {
  const lead = await leadWithEvent(server, 'ripple2@example.com');
  const owner = await joinAs(server, lead, 'owner-r@example.com', 'member');
  const { socket } = await connect(server, lead.eventId, lead.token);
  const start = Date.now() + 3_600_000;
  await sendOps(socket, [
    { op: 'put', kind: 'schedule', id: 'first', data: { title: 'Doors', start, kind: 'run', status: 'planned' } },
    {
      op: 'put',
      kind: 'schedule',
      id: 'second',
      data: { title: 'Dinner', start, after: 'first', ownerId: owner.user.id },
    },
  ]);
  for (const mins of [0, 10081, 2.5, '15']) {
    const r = await act(socket, 'first', { name: 'ripple', mins });
    assert.equal(r.error, 'Enter a whole number of minutes between -10080 and 10080, other than 0.', String(mins));
  }
  const ownerSocket = (await connect(server, lead.eventId, owner.token)).socket;
  assert.equal((await act(ownerSocket, 'first', { name: 'ripple', mins: 10 })).error, 'Only coordinators can do this.');
  const moved = await act(socket, 'first', { name: 'ripple', mins: -10 });
  assert.equal(moved.moved, 2);
  const notif = await ownerSocket.next((m) => m.t === 'notif');
  assert.equal(notif.n.type, 'schedule');
  assert.equal(notif.n.link, 'schedule');
  assert.equal(notif.n.body, '"Doors" and 1 linked item(s) moved by -10 min.');
  socket.close();
  ownerSocket.close();
});

test('hand-over moves open tasks, memberships and unticked items to a team member and tells them', async () => {
  const lead = await leadWithEvent(server, 'hand@example.com');
  const giver = await joinAs(server, lead, 'giver@example.com', 'member');
  const taker = await joinAs(server, lead, 'taker@example.com', 'member');
  const vendor = await joinAs(server, lead, 'vendor-h@example.com', 'vendor');
  const g = giver.user.id;
  const { socket } = await connect(server, lead.eventId, lead.token);
  await sendOps(socket, [
    {
      op: 'put',
      kind: 'task',
      id: 'open1',
      data: { title: 'Open', status: 'in_progress', ownerId: g, memberIds: [g, taker.user.id] },
    },
    {
      op: 'put',
      kind: 'task',
      id: 'open2',
      data: { title: 'Sub', status: 'not_started', ownerId: g, parentId: 'open1' },
    },
    { op: 'put', kind: 'task', id: 'done1', data: { title: 'Done', status: 'completed', ownerId: g } },
    {
      op: 'put',
      kind: 'task',
      id: 'help',
      data: { title: 'Help', status: 'not_started', ownerId: lead.user.id, memberIds: [g] },
    },
  ]);
  await socket.next((m) => m.t === 'delta');
  assert.equal(
    (await act(socket, g, { name: 'handover', to: vendor.user.id })).error,
    'Pick a team member to take over.',
  );
  assert.equal((await act(socket, g, { name: 'handover', to: g })).error, 'Pick a team member to take over.');

  const takerSocket = (await connect(server, lead.eventId, taker.token)).socket;
  const result = await act(socket, g, { name: 'handover', to: taker.user.id });
  assert.deepEqual([result.ok, result.moved], [true, 2]);
  const delta = await socket.next((m) => m.t === 'delta');
  const tasks = Object.fromEntries(delta.changes.map((c) => [c.id, c.data]));
  assert.deepEqual(Object.keys(tasks).sort(), ['help', 'open1', 'open2']);
  assert.equal(tasks.open1.ownerId, taker.user.id);
  assert.deepEqual(tasks.open1.memberIds, [taker.user.id]);
  assert.deepEqual(tasks.help.memberIds, [taker.user.id]);
  assert.match(delta.log.at(-1).summary, /handed giver's open work to taker/);
  const notif = await takerSocket.next((m) => m.t === 'notif');
  assert.equal(notif.n.title, 'Work handed over to you');
  socket.close();
  takerSocket.close();
});

test('check-in by token finds the guest of this event only and says when it was done already', async () => {
  const lead = await leadWithEvent(server, 'door@example.com');
  const other = await leadWithEvent(server, 'otherdoor@example.com');
  const { socket } = await connect(server, lead.eventId, lead.token);
  await sendOps(socket, [
    {
      op: 'put',
      kind: 'guest',
      id: 'g1',
      data: { name: 'Ada Guest', rsvp: 'accepted', adults: 2, children: 1, table: '7' },
    },
    { op: 'put', kind: 'guest', id: 'g2', data: { name: 'Bo Guest', rsvp: 'invited' } },
  ]);
  const snap = (await connect(server, lead.eventId, lead.token)).snap;
  const token = snap.state.guest.g1.token;
  assert.match(token, /^[A-Za-z0-9_-]{22,}$/);

  const first = await act(socket, 'me123', { name: 'checkin', token });
  assert.deepEqual(first, {
    cid: first.cid,
    ok: true,
    id: 'me123',
    already: false,
    guest: 'Ada Guest',
    party: 3,
    table: '7',
  });
  const delta = await socket.next((m) => m.t === 'delta' && m.changes.some((c) => c.id === 'g1'));
  assert.equal(typeof delta.changes[0].data.checkedIn, 'number');
  assert.equal(delta.log[0].summary, 'Ada Guest checked in');
  const again = await act(socket, 'me124', { name: 'checkin', token });
  assert.equal(again.already, true);

  const byHand = await act(socket, 'g2', { name: 'checkin' });
  assert.deepEqual([byHand.already, byHand.party, byHand.table], [false, 1, '']);

  // From another event neither the token nor the id of this event's guest reaches them.
  await sendOps(socket, [{ op: 'put', kind: 'guest', id: 'g3', data: { name: 'Cy Guest', rsvp: 'accepted' } }]);
  const cyToken = (await connect(server, lead.eventId, lead.token)).snap.state.guest.g3.token;
  const elsewhere = (await connect(server, other.eventId, other.token)).socket;
  for (const [id, data] of [
    ['me1', { name: 'checkin', token: cyToken }],
    ['g3', { name: 'checkin' }],
  ])
    assert.deepEqual(await act(elsewhere, id, data).then((r) => [r.ok, r.error]), [false, 'Not found'], id);
  elsewhere.close();
  assert.equal((await connect(server, lead.eventId, lead.token)).snap.state.guest.g3.checkedIn, undefined);

  for (const role of ['viewer', 'vendor']) {
    const person = await joinAs(server, lead, `${role}-door@example.com`, role);
    const personSocket = (await connect(server, lead.eventId, person.token)).socket;
    const refused = await act(personSocket, 'g2', { name: 'checkin' });
    assert.deepEqual([refused.ok, refused.error], [false, 'You are not allowed to do this.'], role);
    personSocket.close();
  }
  socket.close();
});

test('a task needing approval completed by its owner waits for approval and notifies the approver', async () => {
  const lead = await leadWithEvent(server, 'approve@example.com');
  const owner = await joinAs(server, lead, 'doer@example.com', 'member');
  const { socket } = await connect(server, lead.eventId, lead.token);
  await sendOps(socket, [
    {
      op: 'put',
      kind: 'task',
      id: 'tApprove',
      data: {
        title: 'Sign contract',
        status: 'in_progress',
        ownerId: owner.user.id,
        needsApproval: true,
        approverId: lead.user.id,
      },
    },
  ]);
  const ownerSocket = (await connect(server, lead.eventId, owner.token)).socket;
  const [done] = await sendOps(ownerSocket, [
    { op: 'patch', kind: 'task', id: 'tApprove', data: { status: 'completed' } },
  ]);
  assert.deepEqual([done.ok, done.status], [true, 'awaiting_approval']);
  const notif = await socket.next((m) => m.t === 'notif' && m.n.type === 'approval');
  assert.equal(notif.n.link, 'approvals/tApprove');
  assert.equal(notif.n.prio, 'high');
  assert.equal(notif.n.title, 'Sign contract');
  const [approved] = await sendOps(socket, [
    { op: 'patch', kind: 'task', id: 'tApprove', data: { status: 'completed' } },
  ]);
  assert.equal(approved.status, 'completed');
  socket.close();
  ownerSocket.close();
});

test('ack keeps the first time, phase sets and clears the mode, remind nudges the owner', async () => {
  const lead = await leadWithEvent(server, 'misc@example.com');
  const owner = await joinAs(server, lead, 'nudged@example.com', 'member');
  const { socket } = await connect(server, lead.eventId, lead.token);
  await sendOps(socket, [
    {
      op: 'put',
      kind: 'announcement',
      id: 'an1',
      data: { title: 'Hello', body: 'All hands', audience: { type: 'all' }, priority: 'normal' },
    },
    {
      op: 'put',
      kind: 'task',
      id: 'tOwned',
      data: { title: 'Chase florist', status: 'not_started', ownerId: owner.user.id },
    },
    { op: 'put', kind: 'task', id: 'tFree', data: { title: 'Nobody', status: 'not_started' } },
  ]);
  const ownerSocket = (await connect(server, lead.eventId, owner.token)).socket;
  assert.equal((await act(ownerSocket, 'an1', { name: 'ack' })).ok, true);
  const acked = await ownerSocket.next((m) => m.t === 'delta' && m.changes.some((c) => c.id === 'an1' && c.data.acks));
  const firstAck = acked.changes[0].data.acks[owner.user.id];
  assert.equal(typeof firstAck, 'number');
  assert.deepEqual(acked.log, []);
  await act(ownerSocket, 'an1', { name: 'ack' });
  const { snap } = await connect(server, lead.eventId, owner.token);
  assert.equal(snap.state.announcement.an1.acks[owner.user.id], firstAck);

  assert.equal(
    (await act(ownerSocket, 'main', { name: 'phase', phase: 'day' })).error,
    'Only coordinators can do this.',
  );
  assert.equal((await act(socket, 'main', { name: 'phase', phase: 'party' })).error, 'Unknown phase.');
  assert.equal((await act(socket, 'main', { name: 'phase', phase: 'day' })).ok, true);
  const phased = await socket.next((m) => m.t === 'delta' && m.changes.some((c) => c.kind === 'meta'));
  assert.equal(phased.changes[0].data.phaseOverride, 'day');
  assert.equal(phased.log[0].summary, 'misc set the event mode to Coordinate And Execute');
  await act(socket, 'main', { name: 'phase', phase: null });
  const cleared = await socket.next((m) => m.t === 'delta' && m.changes.some((c) => c.kind === 'meta'));
  assert.equal(cleared.changes[0].data.phaseOverride, undefined);

  assert.equal((await act(socket, 'tFree', { name: 'remind' })).error, 'This task has no owner.');
  assert.equal((await act(socket, 'tOwned', { name: 'remind' })).ok, true);
  const nudge = await ownerSocket.next(
    (m) => m.t === 'notif' && m.n.link === 'task/tOwned' && m.n.body.includes('reminder'),
  );
  assert.equal(nudge.n.prio, 'high');
  assert.equal((await act(socket, 'x', { name: 'dance' })).error, 'Unknown action.');
  socket.close();
  ownerSocket.close();
});
