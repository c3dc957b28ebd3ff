// Events started from a built-in plan, from a saved plan, and as a copy of
// another event.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startServer, api, repoRoot } from '../lib/server.mjs';
import { leadWithEvent, snapshot, joinAs, connect, DAY } from './helpers.mjs';

let server;
before(async () => {
  server = await startServer();
});
after(async () => {
  await server?.stop();
});

const live = (coll) => Object.values(coll).filter((r) => !r.del);

test('the built-in plans are listed with "wedding" and their activity counts', async () => {
  const lead = await leadWithEvent(server, 'list@example.com');
  const res = await api(server, 'GET', '/api/templates', { token: lead.token });
  assert.equal(res.status, 200);
  const keys = res.body.map((t) => t.key);
  assert.ok(keys.includes('wedding'));
  assert.ok(res.body.length >= 4);
  const wedding = res.body.find((t) => t.key === 'wedding');
  assert.equal(wedding.name, 'Wedding');
  assert.ok(wedding.activities.every((a) => typeof a.icon === 'string' && a.n > 0));
  assert.equal((await api(server, 'GET', '/api/templates')).status, 401);
});

test('an event from the wedding plan has tasks due before the day, dependencies, a run sheet and a budget', async () => {
  // Far enough ahead that the year-long plan keeps its offsets.
  const start = Date.now() + 500 * DAY;
  const lead = await leadWithEvent(server, 'wed@example.com', {
    title: 'Our Wedding',
    template: 'wedding',
    start,
    tz: 'Europe/Paris',
  });
  const { state } = await snapshot(server, lead.eventId, lead.token);
  assert.equal(state.meta.title, 'Our Wedding');
  assert.equal(state.meta.type, 'Wedding');
  assert.match(state.meta.color, /^#[0-9A-F]{6}$/i);

  const tasks = live(state.task);
  assert.ok(tasks.length >= 10);
  const venue = tasks.find((t) => t.title === 'Book venue');
  assert.ok(venue, 'has "Book venue"');
  const monthsBefore = (start - venue.due) / (30 * DAY);
  assert.ok(monthsBefore > 7 && monthsBefore < 11, `venue booked ${monthsBefore} months ahead`);
  for (const t of tasks) {
    assert.equal(t.status, 'not_started');
    assert.equal(t.ownerId, undefined);
    assert.ok(state.activity[t.activityId], `task "${t.title}" is in a known activity`);
    for (const dep of t.deps ?? []) assert.ok(state.task[dep], 'dependency points at a task of this event');
  }
  const underway = tasks.filter((t) => t.due !== undefined && t.due < start);
  assert.ok(underway.length >= tasks.length / 2);
  assert.ok(tasks.some((t) => (t.deps ?? []).length > 0));
  assert.ok(tasks.some((t) => (t.checklist ?? []).length > 0 && t.checklist.every((c) => c.id && c.text)));

  const run = live(state.schedule).filter((s) => s.kind === 'run');
  assert.ok(run.length >= 3);
  assert.ok(run.every((s) => s.status === 'planned' && s.start >= start - DAY));
  assert.ok(live(state.budget).every((b) => b.category && typeof b.planned === 'number'));

  // Each activity's count in the list matches the tasks it made.
  const listed = (await api(server, 'GET', '/api/templates', { token: lead.token })).body.find(
    (t) => t.key === 'wedding',
  );
  const made = Object.values(state.activity).map((a) => tasks.filter((t) => t.activityId === a.id).length);
  assert.deepEqual(
    made,
    listed.activities.map((a) => a.n),
  );
});

test('a near event gets the plan fitted into the time left; a far one keeps its offsets exactly', async () => {
  const file = JSON.parse(readFileSync(join(repoRoot, 'server/rules/templates/wedding.json'), 'utf8'));
  const offsetDays = Object.fromEntries(file.tasks.map((t) => [t.title, Number.parseInt(t.due, 10)]));
  const lead = await leadWithEvent(server, 'fit@example.com');
  const weddingIn = async (days) => {
    const start = Date.now() + days * DAY;
    const made = await api(server, 'POST', '/api/events', {
      token: lead.token,
      body: { title: `In ${days} days`, template: 'wedding', start, end: start, tz: 'UTC' },
    });
    assert.equal(made.status, 200, JSON.stringify(made.body));
    const { state } = await snapshot(server, made.body.id, lead.token);
    return { id: made.body.id, start, tasks: live(state.task) };
  };

  const far = await weddingIn(400);
  for (const t of far.tasks) assert.equal(t.due, far.start + offsetDays[t.title] * DAY, t.title);

  const created = Date.now();
  const near = await weddingIn(60);
  const before = near.tasks.filter((t) => offsetDays[t.title] < 0);
  assert.equal(before.length, file.tasks.filter((t) => t.due.startsWith('-')).length);
  for (const t of before) assert.ok(t.due > created && t.due < near.start, `${t.title} falls due in the time left`);
  const byPlan = [...before].sort((a, b) => offsetDays[a.title] - offsetDays[b.title]);
  const byDue = [...before].sort((a, b) => a.due - b.due);
  assert.deepEqual(
    byDue.map((t) => offsetDays[t.title]),
    byPlan.map((t) => offsetDays[t.title]),
    "due dates keep the plan's order",
  );
  // A day from now, then on to the next mark of the start's time of day.
  assert.ok(byDue[0].due <= created + 3 * DAY, 'the earliest work falls due first, and soon');
  for (const t of near.tasks)
    for (const dep of t.deps ?? []) assert.ok(near.tasks.find((d) => d.id === dep).due <= t.due, t.title);

  const card = (await api(server, 'GET', '/api/overview', { token: lead.token })).body.find((e) => e.id === near.id);
  assert.equal(card.counts.overdue, 0);
  assert.equal(card.mine.overdue, 0);
  assert.notEqual(card.readiness.state, 'at_risk', JSON.stringify(card.readiness));
});

test('every built-in plan arrives whole: each record of its file is one record of the event', async () => {
  const dir = join(repoRoot, 'server/rules/templates');
  const files = readdirSync(dir)
    .filter((f) => f.endsWith('.json'))
    .map((f) => JSON.parse(readFileSync(join(dir, f), 'utf8')));
  const lead = await leadWithEvent(server, 'counts@example.com');
  const listed = (await api(server, 'GET', '/api/templates', { token: lead.token })).body;
  assert.deepEqual(listed.map((t) => t.key).sort(), files.map((f) => f.key).sort());
  const lists = { activities: 'activity', tasks: 'task', schedule: 'schedule', budget: 'budget', risks: 'risk' };
  for (const file of files) {
    const start = Date.now() + 500 * DAY;
    const made = await api(server, 'POST', '/api/events', {
      token: lead.token,
      body: { title: file.name, template: file.key, start, end: start, tz: 'UTC' },
    });
    assert.equal(made.status, 200, JSON.stringify(made.body));
    const { state } = await snapshot(server, made.body.id, lead.token);
    for (const [source, kind] of Object.entries(lists)) {
      assert.equal(live(state[kind]).length, (file[source] ?? []).length, `${file.key}: ${source}`);
    }
  }
});

test('an unknown plan is refused and creates nothing', async () => {
  const lead = await leadWithEvent(server, 'unknown@example.com');
  const res = await api(server, 'POST', '/api/events', {
    token: lead.token,
    body: { title: 'X', start: Date.now(), end: Date.now(), template: 'no-such-plan' },
  });
  assert.deepEqual(res, { status: 400, body: { error: 'Unknown template.' } });
  const mine = await api(server, 'POST', '/api/events', {
    token: lead.token,
    body: { title: 'X', start: Date.now(), end: Date.now(), myTemplate: 'tpNope' },
  });
  assert.deepEqual(mine, { status: 404, body: { error: 'Template not found.' } });
  const overview = await api(server, 'GET', '/api/overview', { token: lead.token });
  assert.equal(overview.body.length, 1);
});

test('a saved plan and a copy carry the plan moved to the new date, without people or progress', async () => {
  const start = Date.now() + 200 * DAY;
  const lead = await leadWithEvent(server, 'save@example.com', {
    template: 'birthday',
    start,
    venue: 'Garden',
    currency: 'EUR',
  });
  const helper = await joinAs(server, lead, 'helper@example.com', 'member');
  const { socket, snap } = await connect(server, lead.eventId, lead.token);
  const [first] = live(snap.state.task);
  socket.send({
    t: 'ops',
    rid: 'r1',
    ops: [
      { cid: 'own1', op: 'patch', kind: 'task', id: first.id, data: { ownerId: helper.user.id, status: 'completed' } },
    ],
  });
  assert.equal((await socket.next((m) => m.t === 'ack')).results[0].ok, true);
  socket.close();

  const refused = await api(server, 'POST', `/api/events/${lead.eventId}/template`, {
    token: helper.token,
    body: { name: 'Mine' },
  });
  assert.deepEqual(refused, { status: 403, body: { error: 'Only coordinators can save templates.' } });
  const unnamed = await api(server, 'POST', `/api/events/${lead.eventId}/template`, {
    token: lead.token,
    body: { name: '  ' },
  });
  assert.deepEqual(unnamed, { status: 400, body: { error: 'Give the template a name.' } });
  const saved = await api(server, 'POST', `/api/events/${lead.eventId}/template`, {
    token: lead.token,
    body: { name: 'Party plan' },
  });
  assert.equal(saved.status, 200);
  assert.match(saved.body.id, /^tp/);
  assert.deepEqual((await api(server, 'GET', '/api/templates/mine', { token: lead.token })).body, [
    { id: saved.body.id, name: 'Party plan' },
  ]);
  assert.deepEqual((await api(server, 'GET', '/api/templates/mine', { token: helper.token })).body, []);

  const later = start + 30 * DAY;
  for (const body of [
    { title: 'From saved', start: later, end: later, tz: 'UTC', myTemplate: saved.body.id },
    {
      title: 'Copy',
      start: later,
      end: later,
      tz: 'UTC',
      fromEvent: lead.eventId,
      copy: { budget: true, risks: true },
    },
  ]) {
    const made = await api(server, 'POST', '/api/events', { token: lead.token, body });
    assert.equal(made.status, 200, JSON.stringify(made.body));
    const { state } = await snapshot(server, made.body.id, lead.token);
    assert.equal(state.meta.title, body.title);
    assert.equal(state.meta.venue, 'Garden');
    assert.equal(state.meta.currency, 'EUR');
    assert.deepEqual(Object.keys(state.member), [lead.user.id]);
    const copy = live(state.task).find((t) => t.title === first.title);
    assert.equal(copy.status, 'not_started');
    assert.equal(copy.ownerId, undefined);
    assert.notEqual(copy.id, first.id);
    if (first.due !== undefined) assert.equal(copy.due - first.due, 30 * DAY);
  }

  const notLead = await api(server, 'POST', '/api/events', {
    token: helper.token,
    body: { title: 'Mine now', start: later, end: later, fromEvent: lead.eventId },
  });
  assert.deepEqual(notLead, { status: 403, body: { error: 'Only coordinators can copy this event.' } });
});
