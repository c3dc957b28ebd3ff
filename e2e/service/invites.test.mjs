// Invitations: only leads make them, a code lets people join until it
// expires, is used up or is revoked.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { startServer, api, signInUser } from '../lib/server.mjs';
import { leadWithEvent, snapshot, joinAs } from './helpers.mjs';

let server;
let lead;
before(async () => {
  server = await startServer();
  lead = await leadWithEvent(server, 'inviter@example.com');
});
after(async () => {
  await server?.stop();
});

const invite = (token, body) => api(server, 'POST', `/api/events/${lead.eventId}/invites`, { token, body });
const gone = { status: 404, body: { error: 'This invitation is not valid any more.' } };

test('a person joins with the code once; the member record carries their own calendar key', async () => {
  const made = await invite(lead.token, { role: 'member', label: 'Crew', days: 3, maxUses: 2 });
  assert.equal(made.status, 200);
  assert.match(made.body.code, /^[A-Za-z0-9_-]{22,}$/);
  assert.deepEqual(
    { ...made.body, code: 'x', exp: 0 },
    { code: 'x', label: 'Crew', role: 'member', uses: 0, maxUses: 2, exp: 0 },
  );

  const joiner = await signInUser(server, 'joiner@example.com', 'Jo');
  const preview = await api(server, 'GET', `/api/invite/${made.body.code}`, { token: joiner.token });
  assert.deepEqual(preview.body, { title: 'Test event', start: preview.body.start, role: 'member', label: 'Crew' });
  assert.deepEqual(
    (await api(server, 'POST', '/api/join', { token: joiner.token, body: { code: made.body.code } })).body,
    { id: lead.eventId },
  );
  // Joining again changes nothing and does not count.
  assert.equal(
    (await api(server, 'POST', '/api/join', { token: joiner.token, body: { code: made.body.code } })).status,
    200,
  );

  const listed = await api(server, 'GET', `/api/events/${lead.eventId}/invites`, { token: lead.token });
  assert.equal(listed.body.find((i) => i.code === made.body.code).uses, 1);
  const { state } = await snapshot(server, lead.eventId, joiner.token);
  assert.equal(state.member[joiner.user.id].role, 'member');
  assert.match(state.member[joiner.user.id].icsKey, /^[A-Za-z0-9_-]{22,}$/);
  assert.equal(state.member[lead.user.id].icsKey, undefined, "another member's key is never sent");
});

test('a code is refused once used up, expired or revoked', async () => {
  const once = await invite(lead.token, { role: 'viewer', label: '', days: 1, maxUses: 1 });
  const a = await signInUser(server, 'uses-a@example.com');
  const b = await signInUser(server, 'uses-b@example.com');
  assert.equal(
    (await api(server, 'POST', '/api/join', { token: a.token, body: { code: once.body.code } })).status,
    200,
  );
  assert.deepEqual(await api(server, 'POST', '/api/join', { token: b.token, body: { code: once.body.code } }), gone);
  assert.deepEqual(await api(server, 'GET', `/api/invite/${once.body.code}`, { token: b.token }), gone);

  const aging = await invite(lead.token, { role: 'member', label: 'old', days: 1, maxUses: 5 });
  execFileSync('sqlite3', [
    join(server.dataDir, 'quorvel.db'),
    `UPDATE invites SET exp = 1 WHERE code = '${aging.body.code}'`,
  ]);
  assert.deepEqual(await api(server, 'POST', '/api/join', { token: b.token, body: { code: aging.body.code } }), gone);

  const revoked = await invite(lead.token, { role: 'member', label: 'gone', days: 1, maxUses: 5 });
  const del = await api(server, 'DELETE', `/api/events/${lead.eventId}/invites`, {
    token: lead.token,
    body: { code: revoked.body.code },
  });
  assert.deepEqual(del.body, { ok: true });
  assert.deepEqual(await api(server, 'POST', '/api/join', { token: b.token, body: { code: revoked.body.code } }), gone);
  const open = (await api(server, 'GET', `/api/events/${lead.eventId}/invites`, { token: lead.token })).body.map(
    (i) => i.code,
  );
  assert.ok(!open.includes(aging.body.code) && !open.includes(revoked.body.code));

  for (const code of ['not-a-code', '%2F', 'a%2F..'])
    assert.deepEqual(await api(server, 'GET', `/api/invite/${code}`, { token: b.token }), gone);
});

test('only leads invite, nobody above their own role, with sane days and uses', async () => {
  const coordinator = await joinAs(server, lead, 'coord-inv@example.com', 'coordinator');
  const member = await joinAs(server, lead, 'member-inv@example.com', 'member');
  const cases = [
    [member.token, { role: 'member', days: 1, maxUses: 1 }, 403, 'Only coordinators can invite people.'],
    [coordinator.token, { role: 'admin', days: 1, maxUses: 1 }, 403, 'Only administrators can invite administrators.'],
    [lead.token, { role: 'boss', days: 1, maxUses: 1 }, 400, 'Choose a role.'],
    [lead.token, { role: 'member', days: 0, maxUses: 1 }, 400, 'Days must be a whole number from 1 to 365.'],
    [lead.token, { role: 'member', days: 1.5, maxUses: 1 }, 400, 'Days must be a whole number from 1 to 365.'],
    [lead.token, { role: 'member', days: 1, maxUses: 0 }, 400, 'Maximum uses must be a whole number from 1 to 1000.'],
  ];
  for (const [token, body, status, error] of cases)
    assert.deepEqual(await invite(token, { label: '', ...body }), { status, body: { error } }, JSON.stringify(body));
  assert.equal((await invite(coordinator.token, { role: 'coordinator', label: '', days: 1, maxUses: 1 })).status, 200);
  assert.deepEqual(await api(server, 'GET', `/api/events/${lead.eventId}/invites`, { token: member.token }), {
    status: 403,
    body: { error: 'Only coordinators can see invitations.' },
  });
});
