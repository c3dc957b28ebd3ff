// What leaves the service besides the socket: the calendar feed and a
// person's export (push has its own file).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, api, sendOps, signInUser } from '../lib/server.mjs';
import { leadWithEvent, connect, snapshot, joinAs } from './helpers.mjs';

let server;
let lead;
before(async () => {
  server = await startServer();
  lead = await leadWithEvent(server, 'cal@example.com', {
    title: 'Gala, 2027; the "big" one',
    venue: 'Hall\nEast wing',
  });
});
after(async () => {
  await server?.stop();
});

/** Unfolds an iCalendar text into its content lines, checking the line rules on the way. */
function parseCalendar(text) {
  assert.ok(text.endsWith('\r\n'));
  const raw = text.slice(0, -2).split('\r\n');
  for (const line of raw) {
    assert.ok(Buffer.byteLength(line) <= 75, `line over 75 octets: ${line}`);
    assert.ok(!line.includes('\n') && !line.includes('\r'));
  }
  const lines = [];
  for (const line of raw) {
    if (line.startsWith(' ')) lines[lines.length - 1] += line.slice(1);
    else lines.push(line);
  }
  const events = [];
  let current = null;
  for (const line of lines) {
    const colon = line.indexOf(':');
    assert.ok(colon > 0, `content line without a name: ${line}`);
    const [name, value] = [line.slice(0, colon), line.slice(colon + 1)];
    if (line === 'BEGIN:VEVENT') current = {};
    else if (line === 'END:VEVENT') (events.push(current), (current = null));
    else if (current) current[name.split(';')[0]] = value;
  }
  assert.equal(lines[0], 'BEGIN:VCALENDAR');
  assert.equal(lines.at(-1), 'END:VCALENDAR');
  assert.ok(lines.includes('VERSION:2.0'));
  assert.ok(lines.some((l) => l.startsWith('PRODID:')));
  return events;
}

test('the calendar feed is valid iCalendar of the event, its schedule and my deadlines', async () => {
  const { socket } = await connect(server, lead.eventId, lead.token);
  const start = Date.UTC(2027, 0, 2, 18, 30);
  await sendOps(socket, [
    { op: 'put', kind: 'schedule', id: 'sDoors', data: { title: 'Doors, drinks; music', start, location: 'Foyer' } },
    { op: 'put', kind: 'schedule', id: 'sOff', data: { title: 'Cancelled', start, status: 'cancelled' } },
    {
      op: 'put',
      kind: 'task',
      id: 'tMine',
      data: {
        title: 'Print menus '.repeat(10).trim(),
        status: 'not_started',
        ownerId: lead.user.id,
        due: start - 86_400_000,
      },
    },
  ]);
  socket.close();
  const key = (await snapshot(server, lead.eventId, lead.token)).state.member[lead.user.id].icsKey;
  const res = await fetch(`${server.url}/api/ics/${lead.eventId}/${key}.ics`, {
    headers: { authorization: 'Bearer stale' },
  });
  assert.equal(res.status, 200);
  assert.match(res.headers.get('content-type'), /^text\/calendar; charset=utf-8/);
  assert.equal(res.headers.get('cache-control'), 'no-store');
  const events = parseCalendar(await res.text());
  const byUid = Object.fromEntries(events.map((e) => [e.UID, e]));
  assert.deepEqual(
    Object.keys(byUid).sort(),
    [`${lead.eventId}@${lead.eventId}`, `sDoors@${lead.eventId}`, `tMine@${lead.eventId}`].sort(),
  );
  assert.equal(byUid[`${lead.eventId}@${lead.eventId}`].SUMMARY, 'Gala\\, 2027\\; the "big" one');
  assert.equal(byUid[`sDoors@${lead.eventId}`].DTSTART, '20270102T183000Z');
  assert.equal(byUid[`sDoors@${lead.eventId}`].DTEND, '20270102T190000Z');
  assert.ok(byUid[`tMine@${lead.eventId}`].SUMMARY.startsWith('Due: Print menus'));
  for (const e of events) assert.match(e.DTSTAMP, /^\d{8}T\d{6}Z$/);

  for (const path of [
    `/api/ics/${lead.eventId}/wrong.ics`,
    `/api/ics/${lead.eventId}/${key}`,
    `/api/ics/evNope/${key}.ics`,
    `/api/ics/${lead.eventId}/..%2F${key}.ics`,
  ]) {
    const bad = await fetch(server.url + path, { headers: { authorization: 'Bearer stale' } });
    assert.equal(bad.status, 404, path);
    await bad.arrayBuffer();
  }
});

test('the export is a download of exactly what the person sees', async () => {
  const member = await joinAs(server, lead, 'exporter@example.com', 'member');
  const res = await fetch(
    `${server.url}/api/events/${lead.eventId}/export?token=${encodeURIComponent(member.downloadKey)}`,
  );
  assert.equal(res.status, 200);
  assert.equal(res.headers.get('content-disposition'), `attachment; filename="quorvel-${lead.eventId}.json"`);
  const body = await res.json();
  assert.deepEqual(Object.keys(body), ['event', 'exportedAt', 'me', 'state', 'seq', 'feed', 'notifs']);
  const snap = await snapshot(server, lead.eventId, member.token);
  assert.deepEqual(body.state, snap.state);
  assert.equal(body.me, member.user.id);
  assert.equal(body.state.member[lead.user.id].icsKey, undefined);

  assert.equal((await fetch(`${server.url}/api/events/${lead.eventId}/export?token=bad`)).status, 401);
  const stranger = await signInUser(server, 'nosy@example.com');
  assert.equal(
    (await fetch(`${server.url}/api/events/${lead.eventId}/export?token=${stranger.downloadKey}`)).status,
    404,
  );
});
