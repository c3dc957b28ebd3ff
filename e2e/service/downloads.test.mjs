// Large downloads: files go out from disk as the reader takes them, so
// downloads that stop reading hold a small piece each, not the file, and a
// download read to the end gets every byte with the file's headers, however
// slowly it is read; only one whose reader takes nothing for 30 s is cut.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { connect as tcpConnect } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';
import { startServer } from '../lib/server.mjs';
import { download, openConnection } from '../lib/slowReader.mjs';
import { leadWithEvent } from './helpers.mjs';

const MiB = 1 << 20;
const FILE_BYTES = 16 * MiB;

let server;
let lead;
let file;
let bytes;
let smallerFile;
before(async () => {
  server = await startServer();
  lead = await leadWithEvent(server, 'downloads@example.com');
  bytes = randomBytes(FILE_BYTES);
  file = await upload('big film.mp4', bytes);
  smallerFile = await upload('talk.mp4', randomBytes(8 * MiB));
});
after(async () => {
  await server?.stop();
});

async function upload(name, body) {
  const res = await fetch(`${server.url}/api/events/${lead.eventId}/upload?name=${encodeURIComponent(name)}`, {
    method: 'POST',
    headers: { authorization: `Bearer ${lead.token}`, 'content-type': 'video/mp4' },
    body,
  });
  assert.equal(res.status, 200);
  return res.json();
}

const filePath = (f = file) =>
  `/api/events/${lead.eventId}/files/${f.id}?token=${encodeURIComponent(lead.downloadKey)}`;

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

describe('an answer goes on while its reader takes some of it', { concurrency: true }, () => {
  test('8 MiB read at 300 KB/s, for well over the time a request may take to arrive', async (t) => {
    const socket = await openConnection(server);
    const got = await download(socket, filePath(smallerFile), { rate: 300_000 });
    socket.destroy();
    t.diagnostic(`${(got.got / MiB).toFixed(1)} MiB in ${got.seconds.toFixed(0)} s`);
    assert.deepEqual([got.status, got.whole], [200, true], `${got.got} bytes in ${got.seconds} s`);
  });

  test('8 MiB read at 2 MB/s on a connection that sat idle 9 s after its first answer', async () => {
    const socket = await openConnection(server);
    const first = await download(socket, filePath({ id: 'fiNothing' }));
    assert.deepEqual([first.status, first.whole], [404, true]);
    await sleep(9000);
    const got = await download(socket, filePath(smallerFile), { rate: 2_000_000 });
    socket.destroy();
    assert.deepEqual([got.status, got.whole], [200, true], `${got.got} bytes in ${got.seconds} s`);
  });

  test('a reader that takes nothing for 20 s, then reads on, gets the whole file', async () => {
    const socket = await openConnection(server);
    const got = await download(socket, filePath(), { pauseMs: 20_000 });
    socket.destroy();
    assert.deepEqual([got.status, got.whole], [200, true], `${got.got} bytes in ${got.seconds} s`);
  });

  test('a reader that takes nothing for 45 s finds the answer cut', async () => {
    const socket = await openConnection(server);
    const got = await download(socket, filePath(), { pauseMs: 45_000 });
    socket.destroy();
    assert.equal(got.status, 200);
    assert.ok(!got.whole && got.got < FILE_BYTES, `${got.got} of ${FILE_BYTES} bytes after the pause`);
  });
});

// As many at once share the link and each takes well over the time a request may take to arrive.
test('200 downloads of 8 MiB at once, each read at 500 KB/s, all come whole', async (t) => {
  const count = 200;
  const started = Date.now();
  const results = await Promise.all(
    Array.from({ length: count }, async () => {
      const socket = await openConnection(server);
      const got = await download(socket, filePath(smallerFile), { rate: 500_000 });
      socket.destroy();
      return got;
    }),
  );
  const whole = results.filter((r) => r.status === 200 && r.whole).length;
  t.diagnostic(`${whole} of ${count} whole in ${((Date.now() - started) / 1000).toFixed(0)} s`);
  assert.equal(whole, count);
});
