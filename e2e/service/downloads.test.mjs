// Large downloads: files go out from disk as the reader takes them, so
// downloads that stop reading hold a small piece each, not the file, and a
// download read to the end gets every byte with the file's headers.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { connect as tcpConnect } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';
import { startServer } from '../lib/server.mjs';
import { leadWithEvent } from './helpers.mjs';

const MiB = 1 << 20;
const FILE_BYTES = 16 * MiB;

let server;
let lead;
let file;
let bytes;
before(async () => {
  server = await startServer();
  lead = await leadWithEvent(server, 'downloads@example.com');
  bytes = randomBytes(FILE_BYTES);
  const res = await fetch(
    `${server.url}/api/events/${lead.eventId}/upload?name=${encodeURIComponent('big film.mp4')}`,
    {
      method: 'POST',
      headers: { authorization: `Bearer ${lead.token}`, 'content-type': 'video/mp4' },
      body: bytes,
    },
  );
  assert.equal(res.status, 200);
  file = await res.json();
});
after(async () => {
  await server?.stop();
});

const filePath = () => `/api/events/${lead.eventId}/files/${file.id}?token=${encodeURIComponent(lead.downloadKey)}`;

test('a large file comes back byte for byte, with the headers of a download', async () => {
  const res = await fetch(server.url + filePath());
  assert.equal(res.status, 200);
  assert.equal(res.headers.get('content-length'), String(FILE_BYTES));
  assert.equal(res.headers.get('content-type'), 'video/mp4');
  assert.equal(res.headers.get('x-content-type-options'), 'nosniff');
  assert.equal(res.headers.get('content-security-policy'), 'sandbox');
  assert.equal(res.headers.get('content-disposition'), "attachment; filename*=UTF-8''big%20film.mp4");
  assert.ok(Buffer.from(await res.arrayBuffer()).equals(bytes), 'the same bytes');

  const gone = await fetch(`${server.url}/api/events/${lead.eventId}/files/fiNothing?token=${lead.downloadKey}`);
  assert.equal(gone.status, 404);
  assert.equal(gone.headers.get('x-content-type-options'), 'nosniff');
});

/** Asks for the file on a raw connection and stops reading once the first body bytes came; resolves the socket. */
function downloadThenStall() {
  return new Promise((ok, fail) => {
    const socket = tcpConnect(server.port, '127.0.0.1', () =>
      socket.write(`GET ${filePath()} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n`),
    );
    let head = '';
    socket.on('data', (chunk) => {
      head += chunk.toString('latin1');
      const end = head.indexOf('\r\n\r\n');
      if (end < 0 || head.length === end + 4) return;
      socket.pause();
      if (!head.startsWith('HTTP/1.1 200')) fail(new Error(head.slice(0, end)));
      ok(socket);
    });
    socket.on('error', fail);
  });
}

test('downloads that read only their first bytes hold a small piece of the file each', async (t) => {
  const count = 30;
  const before = server.rssMb();
  const sockets = [];
  try {
    for (let i = 0; i < count; i++) sockets.push(await downloadThenStall());
    await sleep(500);
    const grown = server.rssMb() - before;
    const sum = (count * FILE_BYTES) / MiB;
    t.diagnostic(
      `${count} stalled downloads of ${FILE_BYTES / MiB} MB: RSS +${grown.toFixed(0)} MB (files: ${sum} MB)`,
    );
    // Each held whole would be the sum of the files; the sanitizer build needs some room.
    assert.ok(grown < sum / 4, `RSS grew ${grown.toFixed(0)} MB`);
  } finally {
    for (const socket of sockets) socket.destroy();
  }
  const again = await fetch(server.url + filePath());
  assert.ok(Buffer.from(await again.arrayBuffer()).equals(bytes), 'the service still serves the file whole');
});
