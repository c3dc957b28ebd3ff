// A guest's reply page: no sign-in, no secrets, and a reply that can change
// only the guest's own answer.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, api, sendOps } from '../lib/server.mjs';
import { leadWithEvent, connect, snapshot } from './helpers.mjs';

let server;
let lead;
let token;
const rsvpPath = () => `/api/rsvp/${lead.eventId}/${token}`;

before(async () => {
  server = await startServer();
  lead = await leadWithEvent(server, 'host@example.com', { venue: 'Old Mill' });
  const { socket } = await connect(server, lead.eventId, lead.token);
  const start = Date.now() + 86_400_000;
  await sendOps(socket, [
    { op: 'patch', kind: 'meta', id: 'main', data: { guestInfo: 'Parking behind the barn', address: '1 Mill Lane' } },
    {
      op: 'put',
      kind: 'guest',
      id: 'gAda',
      data: {
        name: 'Ada',
        rsvp: 'invited',
        email: 'ada@example.com',
        phone: '+1 555 0100',
        notes: 'Ex of the groom',
        table: '4',
        side: 'bride',
      },
    },
    {
      op: 'put',
      kind: 'schedule',
      id: 'sCeremony',
      data: { title: 'Ceremony', start, guestVisible: true, location: 'Garden' },
    },
    { op: 'put', kind: 'schedule', id: 'sCrew', data: { title: 'Crew briefing', start: start - 3_600_000 } },
    {
      op: 'put',
      kind: 'schedule',
      id: 'sCancelled',
      data: { title: 'Fireworks', start, guestVisible: true, status: 'cancelled' },
    },
    {
      op: 'put',
      kind: 'announcement',
      id: 'aGuests',
      data: { title: 'Bring shoes', body: 'Grass', audience: { type: 'guests' }, priority: 'normal' },
    },
    {
      op: 'put',
      kind: 'announcement',
      id: 'aTeam',
      data: { title: 'Crew only', body: 'x', audience: { type: 'all' }, priority: 'normal' },
    },
  ]);
  socket.close();
  token = (await snapshot(server, lead.eventId, lead.token)).state.guest.gAda.token;
});
after(async () => {
  await server?.stop();
});

test('the page shows only what guests may see and never asks for a sign-in', async () => {
  const res = await api(server, 'GET', rsvpPath(), { token: 'stale-token-from-an-old-session' });
  assert.equal(res.status, 200);
  assert.deepEqual(res.body.guest, { name: 'Ada', rsvp: 'invited', table: '4' });
  assert.deepEqual(
    res.body.schedule.map((s) => s.title),
    ['Ceremony'],
  );
  assert.deepEqual(
    Object.keys(res.body.schedule[0]).sort(),
    ['location', 'start', 'status', 'title'].filter((k) => k in res.body.schedule[0]).sort(),
  );
  assert.deepEqual(res.body.announcements, [{ title: 'Bring shoes', body: 'Grass', priority: 'normal' }]);
  assert.equal(res.body.event.venue, 'Old Mill');
  assert.equal(res.body.event.info, 'Parking behind the barn');
  assert.equal(res.body.event.address, '1 Mill Lane');
  assert.match(res.body.event.color, /^#[0-9A-F]{6}$/i);
  const text = JSON.stringify(res.body);
  for (const secret of [token, 'ada@example.com', 'Ex of the groom', '+1 555 0100', 'bride', 'Crew'])
    assert.ok(!text.includes(secret), secret);
});

test('a reply changes only the answer fields and reaches the team with a feed entry', async () => {
  const { socket } = await connect(server, lead.eventId, lead.token);
  const body = {
    name: 'Mallory',
    rsvp: 'accepted',
    adults: 2,
    children: 1,
    meal: ' Fish ',
    dietary: 'No nuts',
    table: '1',
    token: 'mine',
    checkedIn: 5,
    notes: '',
  };
  const res = await api(server, 'POST', rsvpPath(), { token: 'stale', body });
  assert.deepEqual(res, { status: 200, body: { ok: true } });
  const delta = await socket.next((m) => m.t === 'delta' && m.changes.some((c) => c.id === 'gAda'));
  assert.equal(delta.log[0].summary, 'Ada replied: Accepted');
  socket.close();

  const guest = (await snapshot(server, lead.eventId, lead.token)).state.guest.gAda;
  assert.deepEqual(
    {
      name: guest.name,
      rsvp: guest.rsvp,
      adults: guest.adults,
      children: guest.children,
      meal: guest.meal,
      dietary: guest.dietary,
      table: guest.table,
      token: guest.token,
      checkedIn: guest.checkedIn,
      notes: guest.notes,
    },
    {
      name: 'Ada',
      rsvp: 'accepted',
      adults: 2,
      children: 1,
      meal: 'Fish',
      dietary: 'No nuts',
      table: '4',
      token,
      checkedIn: undefined,
      notes: 'Ex of the groom',
    },
  );
  // Sending the stored answer again is fine; other values are refused with the page's texts.
  assert.equal((await api(server, 'POST', rsvpPath(), { body: { rsvp: 'accepted' } })).status, 200);
  const refusals = [
    [{ rsvp: 'invited' }, 'Choose a reply.'],
    [{ adults: 51 }, 'Party size must be a whole number from 0 to 50.'],
    [{ children: -1 }, 'Party size must be a whole number from 0 to 50.'],
    [{ adults: 1.5 }, 'Party size must be a whole number from 0 to 50.'],
    [{ meal: 3 }, 'Invalid value for meal.'],
  ];
  for (const [reply, error] of refusals)
    assert.deepEqual(await api(server, 'POST', rsvpPath(), { body: reply }), { status: 400, body: { error } });
});

test('an unknown token or event is not found, and a token works in its own event only', async () => {
  const other = await leadWithEvent(server, 'otherhost@example.com');
  const notFound = { status: 404, body: { error: 'Invitation not found.' } };
  for (const path of [
    `/api/rsvp/${lead.eventId}/wrongtoken`,
    `/api/rsvp/${other.eventId}/${token}`,
    `/api/rsvp/evNope/${token}`,
    `/api/rsvp/${lead.eventId}/a%2F..`,
  ])
    assert.deepEqual(await api(server, 'GET', path, { token: 'stale' }), notFound, path);
  assert.deepEqual(
    await api(server, 'POST', `/api/rsvp/${other.eventId}/${token}`, { body: { rsvp: 'declined' } }),
    notFound,
  );
});
