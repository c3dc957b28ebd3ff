// Deeply nested JSON from outside is refused at the door, over HTTP and over
// the socket, and the service keeps answering everyone else.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, api, openSocket } from '../lib/server.mjs';
import { leadWithEvent, joinAs, connect } from './helpers.mjs';

const deep = (n) => '['.repeat(n) + ']'.repeat(n);
// About 100 KB of nesting: enough to overflow any recursive walk of the value.
const huge = deep(50_000);

let server;
let lead;
let viewer;
before(async () => {
  server = await startServer();
  lead = await leadWithEvent(server, 'deep-lead@example.com');
  viewer = await joinAs(server, lead, 'deep-viewer@example.com', 'viewer');
});
after(async () => {
  await server?.stop();
});

async function rawRequest(method, path, text, token) {
  const headers = { 'content-type': 'application/json' };
  if (token) headers.authorization = `Bearer ${token}`;
  const res = await fetch(server.url + path, { method, headers, body: text });
  return { status: res.status, body: await res.json() };
}

test('HTTP bodies nested too deeply are a 400 and change nothing', async () => {
  const refused = { status: 400, body: { error: 'The request body is not valid JSON.' } };
  // A route anyone may call takes 16 KiB at most: as deep as fits in that.
  assert.deepEqual(await rawRequest('POST', '/api/auth/code', `{"email":${deep(8_000)}}`), refused);
  assert.deepEqual(await rawRequest('PATCH', '/api/me', `{"prefs":{"a":${huge}}}`, viewer.token), refused);
  assert.deepEqual(await rawRequest('PATCH', '/api/me', `{"prefs":{"a":${deep(65)}}}`, viewer.token), refused);

  // Sixty-four levels in all are still a plain value, and the service answers on.
  const fine = await rawRequest('PATCH', '/api/me', `{"prefs":{"a":${deep(62)}}}`, viewer.token);
  assert.equal(fine.status, 200);
  assert.equal((await api(server, 'GET', '/api/me', { token: viewer.token })).status, 200);
});

test('socket frames nested too deeply close that socket with 1007; others go on', async () => {
  const { socket: bystander } = await connect(server, lead.eventId, lead.token);
  for (const frame of [`{"t":"read","ids":${huge}}`, `{"t":"ops","rid":"r1","ops":${huge}}`]) {
    const socket = await openSocket(server, lead.eventId, viewer.token);
    socket.send(frame);
    assert.equal((await socket.closed).code, 1007);
  }
  // The service still answers over HTTP and on the open socket.
  assert.equal((await api(server, 'GET', '/api/me', { token: lead.token })).status, 200);
  bystander.send({ t: 'hello', since: 0 });
  const snap = await bystander.next((m) => m.t === 'snap');
  assert.equal(snap.state.meta.title, 'Test event');
  bystander.close();
});
