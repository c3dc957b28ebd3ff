// Uploads and file links: bytes under generated ids only, served to members
// with headers that keep a browser from running them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { startServer, api, sendOps, signInUser } from '../lib/server.mjs';
import { leadWithEvent, connect, joinAs, snapshot } from './helpers.mjs';

let server;
let lead;
before(async () => {
  server = await startServer({ args: ['--upload-mb', '1'] });
  lead = await leadWithEvent(server, 'files@example.com');
});
after(async () => {
  await server?.stop();
});

async function upload(token, eventId, bytes, { name = 'a.txt', type = 'text/plain', attach = '', origin } = {}) {
  const headers = { authorization: `Bearer ${token}`, 'content-type': type };
  if (origin) headers.origin = origin;
  const res = await fetch(
    `${server.url}/api/events/${eventId}/upload?name=${encodeURIComponent(name)}&attach=${encodeURIComponent(attach)}`,
    {
      method: 'POST',
      headers,
      body: bytes,
    },
  );
  const answer = { status: res.status, body: await res.json() };
  if (origin) answer.allowOrigin = res.headers.get('access-control-allow-origin');
  return answer;
}

const fileUrl = (eventId, fileId, key) =>
  `${server.url}/api/events/${eventId}/files/${fileId}?token=${encodeURIComponent(key)}`;

test('an uploaded HTML page comes back as an attachment with nosniff, and reaches the others in a delta', async () => {
  const member = await joinAs(server, lead, 'watcher@example.com', 'member');
  const { socket } = await connect(server, lead.eventId, member.token);
  const html = '<html><script>alert(1)</script></html>';
  const up = await upload(lead.token, lead.eventId, html, { name: 'page.html', type: 'text/html' });
  assert.equal(up.status, 200);
  assert.match(up.body.id, /^fi[a-z0-9]+$/);
  assert.equal(up.body.name, 'page.html');
  assert.equal(up.body.type, 'text/html');
  assert.equal(up.body.size, html.length);
  assert.equal(up.body.by, lead.user.id);
  assert.equal(up.body.attach, undefined);

  const delta = await socket.next((m) => m.t === 'delta' && m.changes.some((c) => c.kind === 'file'));
  assert.equal(delta.changes[0].data.id, up.body.id);
  assert.match(delta.log[0].summary, /uploaded "page.html"/);
  socket.close();

  const res = await fetch(fileUrl(lead.eventId, up.body.id, member.downloadKey));
  assert.equal(res.status, 200);
  assert.equal(await res.text(), html);
  assert.equal(res.headers.get('x-content-type-options'), 'nosniff');
  assert.equal(res.headers.get('content-security-policy'), 'sandbox');
  assert.equal(res.headers.get('content-disposition'), "attachment; filename*=UTF-8''page.html");
  assert.match(res.headers.get('content-type'), /^text\/html/);
});

test('safe image types are shown inline; SVG and unknown types are attachments', async () => {
  const cases = [
    ['photo.png', 'image/png', 'inline'],
    ['drawing.svg', 'image/svg+xml', "attachment; filename*=UTF-8''drawing.svg"],
    ['odd name ü.bin', 'not a type', "attachment; filename*=UTF-8''odd%20name%20%C3%BC.bin"],
  ];
  for (const [name, type, disposition] of cases) {
    const up = await upload(lead.token, lead.eventId, 'bytes', { name, type });
    assert.equal(up.status, 200);
    const res = await fetch(fileUrl(lead.eventId, up.body.id, lead.downloadKey));
    assert.equal(res.headers.get('content-disposition'), disposition, name);
    await res.arrayBuffer();
  }
});

test('an uploaded name with ".." and folders is display text only; the disk holds generated ids', async () => {
  const up = await upload(lead.token, lead.eventId, 'secret', { name: '../../../etc/passwd' });
  assert.equal(up.status, 200);
  assert.equal(up.body.name, 'passwd');
  const dir = join(server.dataDir, 'files', lead.eventId);
  for (const f of readdirSync(dir)) assert.match(f, /^fi[a-z0-9]+$/);
  assert.deepEqual(readdirSync(join(server.dataDir, 'files')), [lead.eventId]);

  for (const path of ['..', '%2E%2E', '..%2F..%2Fquorvel.db', `${up.body.id}%2F..`]) {
    const res = await fetch(`${server.url}/api/events/${lead.eventId}/files/${path}?token=${lead.downloadKey}`);
    assert.equal(res.status, 404, path);
    await res.arrayBuffer();
  }
  const viaEvent = await fetch(
    `${server.url}/api/events/..%2F${lead.eventId}/files/${up.body.id}?token=${lead.downloadKey}`,
  );
  assert.equal(viaEvent.status, 404);
});

test('file links are for members only; uploads follow the attachment rights and the size limit', async () => {
  const up = await upload(lead.token, lead.eventId, 'x');
  const stranger = await signInUser(server, 'stranger@example.com', 'Stranger');
  assert.equal((await fetch(fileUrl(lead.eventId, up.body.id, stranger.downloadKey))).status, 404);
  assert.equal((await fetch(`${server.url}/api/events/${lead.eventId}/files/${up.body.id}`)).status, 401);
  assert.equal((await upload(stranger.token, lead.eventId, 'x')).status, 404);

  const guest = await joinAs(server, lead, 'guestfile@example.com', 'guest');
  assert.deepEqual(await upload(guest.token, lead.eventId, 'x'), {
    status: 403,
    body: { error: 'You cannot add files here.' },
  });
  assert.equal((await upload(guest.token, lead.eventId, 'x', { attach: 'budget:' })).status, 403);
  assert.equal((await upload(guest.token, lead.eventId, 'x', { attach: 'task:nope' })).status, 403);
  const chat = await upload(guest.token, lead.eventId, 'x', { attach: 'message:' });
  assert.deepEqual(chat.body.attach, { kind: 'message', id: '' });
  assert.deepEqual(await upload(lead.token, lead.eventId, 'x', { attach: 'vendor:1' }), {
    status: 400,
    body: { error: 'Unknown attachment.' },
  });

  const big = await upload(lead.token, lead.eventId, Buffer.alloc((1 << 20) + 10));
  assert.deepEqual(big, { status: 413, body: { error: 'The file is too large (limit 1 MB).' } });
  const atLimit = await upload(lead.token, lead.eventId, Buffer.alloc(1 << 20));
  assert.equal(atLimit.status, 200);
});

test('an upload over the limit is refused readably for the desktop page, with the CORS of every answer', async () => {
  // Several megabytes over: the service refuses before reading the body, and still answers.
  for (const [origin, allowOrigin] of [
    ['quorvel://localhost', 'quorvel://localhost'],
    ['https://elsewhere.example', null],
  ]) {
    const big = await upload(lead.token, lead.eventId, Buffer.alloc(8 << 20), { origin });
    assert.deepEqual(big, { status: 413, body: { error: 'The file is too large (limit 1 MB).' }, allowOrigin }, origin);
  }
  const ok = await upload(lead.token, lead.eventId, 'x', { origin: 'quorvel://localhost' });
  assert.equal(ok.allowOrigin, 'quorvel://localhost');
});

test('a chat file follows the room of the message that carries it, in snapshots and downloads', async () => {
  const ann = await joinAs(server, lead, 'ann.dm@example.com', 'member');
  const bob = await joinAs(server, lead, 'bob.dm@example.com', 'member');
  const guest = await joinAs(server, lead, 'gil.dm@example.com', 'guest');
  const viewer = await joinAs(server, lead, 'vic.dm@example.com', 'viewer');
  const up = await upload(ann.token, lead.eventId, 'just for bob', { attach: 'message:' });
  assert.equal(up.status, 200);
  const fileId = up.body.id;
  const downloads = async () => {
    const codes = {};
    for (const [who, person] of Object.entries({ ann, bob, lead, guest, viewer })) {
      const res = await fetch(fileUrl(lead.eventId, fileId, person.downloadKey));
      await res.arrayBuffer();
      codes[who] = res.status;
    }
    return codes;
  };
  assert.deepEqual(await downloads(), { ann: 200, bob: 404, lead: 404, guest: 404, viewer: 404 }, 'before its message');

  const { socket } = await connect(server, lead.eventId, ann.token);
  const room = `dm:${ann.user.id}:${bob.user.id}`;
  const [posted] = await sendOps(socket, [
    { op: 'put', kind: 'message', id: 'meWithFile', data: { room, text: '📎 a.txt', files: [fileId] } },
  ]);
  assert.equal(posted.ok, true);
  socket.close();
  assert.deepEqual(await downloads(), { ann: 200, bob: 200, lead: 404, guest: 404, viewer: 404 }, 'in a direct room');
  for (const [person, sees] of [
    [bob, true],
    [lead, false],
    [guest, false],
  ]) {
    const snap = await snapshot(server, lead.eventId, person.token);
    assert.equal(fileId in snap.state.file, sees);
  }
  const bobSnap = await snapshot(server, lead.eventId, bob.token);
  assert.deepEqual(bobSnap.state.file[fileId].attach, { kind: 'message', id: 'meWithFile' });
});

test('a file name that is not UTF-8 is refused readably, and nobody is disconnected', async () => {
  const watcher = await joinAs(server, lead, 'utf8.watch@example.com', 'member');
  const { socket } = await connect(server, lead.eventId, watcher.token);
  const res = await fetch(`${server.url}/api/events/${lead.eventId}/upload?name=bad%FF%C3name&attach=message%3A`, {
    method: 'POST',
    headers: { authorization: `Bearer ${watcher.token}`, 'content-type': 'text/plain' },
    body: 'x',
  });
  assert.deepEqual(
    { status: res.status, body: await res.json() },
    {
      status: 400,
      body: { error: 'The file name is not valid text (UTF-8).' },
    },
  );
  const [put] = await sendOps(socket, [
    { op: 'put', kind: 'message', id: 'meStill', data: { room: 'event', text: 'still here' } },
  ]);
  assert.equal(put.ok, true, 'the socket still works');
  socket.close();
});
