// Every number that comes in has a range: huge, negative or fractional values
// are refused with a readable error instead of reaching date and integer
// maths (start 1e300 overflowed them). Run against the sanitizer build, any
// overflow or float-to-integer cast also fails the run.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, api, sendOps } from '../lib/server.mjs';
import { leadWithEvent, connect, DAY } from './helpers.mjs';

let server;
let lead;
let socket;
let guestToken;

before(async () => {
  server = await startServer();
  lead = await leadWithEvent(server, 'numbers@example.com');
  ({ socket } = await connect(server, lead.eventId, lead.token));
  const start = Date.now() + DAY;
  const [guest] = await sendOps(socket, [
    { op: 'put', kind: 'guest', id: 'guN', data: { name: 'Nia', rsvp: 'invited' } },
    { op: 'put', kind: 'schedule', id: 'scN', data: { title: 'Doors', start } },
  ]);
  assert.equal(guest.ok, true);
  const snap = await connect(server, lead.eventId, lead.token);
  guestToken = snap.snap.state.guest.guN.token;
  snap.socket.close();
});
after(async () => {
  socket?.close();
  await server?.stop();
});

const newEvent = (fields) => ({
  title: 'Far',
  start: Date.now() + DAY,
  end: Date.now() + 2 * DAY,
  tz: 'UTC',
  ...fields,
});

test('HTTP number fields out of range answer 400 with a readable error', async () => {
  const cases = [
    ['event start 1e300', '/api/events', newEvent({ start: 1e300, end: 1e300 }), 'Choose a date and start time.'],
    ['event start -1e300', '/api/events', newEvent({ start: -1e300 }), 'Choose a date and start time.'],
    ['event end past year 9999', '/api/events', newEvent({ end: 2.6e14 }), 'Choose a date and start time.'],
    [
      'template start 1e300',
      '/api/events',
      newEvent({ template: 'wedding', start: 1e300, end: 1e300 }),
      'Choose a date and start time.',
    ],
    ['budget 1e300', '/api/events', newEvent({ budgetTotal: 1e300 }), 'Invalid value for budgetTotal.'],
    [
      'invite days 1e300',
      `/api/events/${lead.eventId}/invites`,
      { role: 'member', label: '', days: 1e300, maxUses: 1 },
      'Days must be a whole number from 1 to 365.',
    ],
    [
      'invite days 2^64',
      `/api/events/${lead.eventId}/invites`,
      { role: 'member', label: '', days: 18446744073709551615, maxUses: 1 },
      'Days must be a whole number from 1 to 365.',
    ],
    [
      'invite uses 1e19',
      `/api/events/${lead.eventId}/invites`,
      { role: 'member', label: '', days: 1, maxUses: 1e19 },
      'Maximum uses must be a whole number from 1 to 1000.',
    ],
    [
      'invite uses -1e300',
      `/api/events/${lead.eventId}/invites`,
      { role: 'member', label: '', days: 1, maxUses: -1e300 },
      'Maximum uses must be a whole number from 1 to 1000.',
    ],
  ];
  for (const [name, path, body, error] of cases) {
    const res = await api(server, 'POST', path, { token: lead.token, body });
    assert.deepEqual(res, { status: 400, body: { error } }, name);
  }
  for (const [name, body] of [
    ['adults 1e300', { rsvp: 'accepted', adults: 1e300 }],
    ['children -1e300', { rsvp: 'accepted', children: -1e300 }],
    ['adults 2^63', { rsvp: 'accepted', adults: 9223372036854775808 }],
    ['adults 1.5', { rsvp: 'accepted', adults: 1.5 }],
  ]) {
    const res = await api(server, 'POST', `/api/rsvp/${lead.eventId}/${guestToken}`, { body });
    assert.deepEqual(res, { status: 400, body: { error: 'Party size must be a whole number from 0 to 50.' } }, name);
  }
});

test('operation number fields out of range are refused, and nothing of them is stored', async () => {
  const cases = [
    [{ op: 'patch', kind: 'meta', id: 'main', data: { start: 1e300 } }, 'Invalid value for start.'],
    [{ op: 'patch', kind: 'meta', id: 'main', data: { budgetTotal: -1e300 } }, 'Invalid value for budgetTotal.'],
    [{ op: 'put', kind: 'task', id: 'taHuge', data: { title: 'x', due: 1e300 } }, 'Invalid value for due.'],
    [{ op: 'put', kind: 'task', id: 'taLong', data: { title: 'x', estMins: 1e15 } }, 'Invalid value for estMins.'],
    [
      { op: 'put', kind: 'task', id: 'taRecur', data: { title: 'x', due: Date.now(), recur: { everyDays: 1e300 } } },
      'Invalid value for recur.',
    ],
    [{ op: 'patch', kind: 'schedule', id: 'scN', data: { end: -1e300 } }, 'Invalid value for end.'],
    [{ op: 'patch', kind: 'guest', id: 'guN', data: { adults: 1e300 } }, 'Invalid value for adults.'],
    [
      { op: 'put', kind: 'announcement', id: 'anHuge', data: { title: 'x', expires: 1e300 } },
      'Invalid value for expires.',
    ],
    [
      { op: 'act', kind: 'meta', id: 'scN', data: { name: 'ripple', mins: 1e300 } },
      'Enter a whole number of minutes between -10080 and 10080, other than 0.',
    ],
    [
      { op: 'act', kind: 'meta', id: 'scN', data: { name: 'ripple', mins: -9223372036854775808 } },
      'Enter a whole number of minutes between -10080 and 10080, other than 0.',
    ],
  ];
  const results = await sendOps(
    socket,
    cases.map(([op]) => op),
  );
  assert.deepEqual(
    results.map((r) => r.error),
    cases.map(([, error]) => error),
  );
  const { snap, socket: look } = await connect(server, lead.eventId, lead.token);
  look.close();
  assert.equal(typeof snap.state.meta.start, 'number');
  assert.ok(snap.state.meta.start < 1e15);
  assert.deepEqual(Object.keys(snap.state.task), []);
  assert.equal(snap.state.guest.guN.adults, undefined);
  // A put's own `ts` out of range is replaced by the service's clock.
  const [put] = await sendOps(socket, [{ op: 'put', kind: 'risk', id: 'riTs', data: { title: 'r', ts: 1e300 } }]);
  assert.equal(put.ok, true);
  const after = await connect(server, lead.eventId, lead.token);
  after.socket.close();
  assert.ok(Math.abs(after.snap.state.risk.riTs.ts - Date.now()) < 60_000, JSON.stringify(after.snap.state.risk));
  // The calendar feed and the overview still answer.
  const overview = await api(server, 'GET', '/api/overview', { token: lead.token });
  assert.equal(overview.status, 200);
});
