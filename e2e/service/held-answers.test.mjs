// Answers that wait for slow readers: client files go out from disk as the
// reader takes them, so a held reader costs a small piece, not a copy; a
// large answer built for a request holds its address's share of the budget
// until it is written; and an answer whose reader takes nothing for 30 s is
// cut with a reset, so the kernel drops at once what it queued for the reader.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { api, clientDir, largestAsset, sendEventOps, startServer } from '../lib/server.mjs';
import { download, openConnection, serviceEnds, stopAfterHead } from '../lib/slowReader.mjs';
import { leadWithEvent } from './helpers.mjs';

const KiB = 1024;
const MiB = 1 << 20;
const ADDRESS_SHARE = 8 * MiB;
// AddressSanitizer keeps freed memory resident for a while (its quarantine):
// what is measured here is what the service holds.
process.env.ASAN_OPTIONS = `${process.env.ASAN_OPTIONS ?? ''}:quarantine_size_mb=0`;

const largest = largestAsset();

let server;
let lead;
before(async () => {
  server = await startServer();
  lead = await leadWithEvent(server, 'answers@example.com');
});
after(async () => {
  await server?.stop();
});

// The kernel takes about 4 MB from us for a reader that takes nothing: a reader that asks for the file six
// times at once on its connection leaves the last answers waiting in the service.
test('held readers of the largest client file hold a small piece of it each, and others are served', async (t) => {
  const count = 100;
  await sleep(500);
  const rss0 = server.rssMb();
  const held = [];
  try {
    for (let i = 0; i < count; i++)
      held.push(await stopAfterHead(server, largest.path, { from: '127.0.0.60', times: 6 }));
    await sleep(500);
    const grownKiB = (server.rssMb() - rss0) * KiB;
    t.diagnostic(`${count} held readers of ${largest.bytes} bytes: RSS +${(grownKiB / count).toFixed(0)} KiB each`);
    assert.deepEqual(new Set(held.map((h) => h.status)), new Set([200]));
    // Held whole, the answers would take the file's size each; the sanitizer build needs some room.
    assert.ok(grownKiB * KiB < (count * largest.bytes) / 8, `RSS grew ${(grownKiB / KiB).toFixed(1)} MiB`);

    const code = await api(server, 'POST', '/api/auth/code', { body: { email: 'other@example.com' } });
    assert.equal(code.status, 200, 'another address signs in');
    const whole = await fetch(server.url + largest.path);
    assert.deepEqual(
      ['content-type', 'cache-control', 'x-content-type-options'].map((h) => whole.headers.get(h)),
      ['application/wasm', 'public, max-age=31536000, immutable', 'nosniff'],
    );
    const bytes = Buffer.from(await whole.arrayBuffer());
    assert.ok(bytes.equals(readFileSync(join(clientDir, largest.path))), 'another address gets the file whole');
    const head = await fetch(server.url + largest.path, { method: 'HEAD' });
    assert.equal(head.headers.get('content-length'), String(largest.bytes));
  } finally {
    for (const h of held) h.socket.destroy();
  }
});

test("large answers built for a request hold their address's share until they are written", async (t) => {
  // About 6 MB of contacts make the export larger than what the kernel takes from us for a reader (4 MB).
  const name = 'n'.repeat(9000);
  for (let part = 0; part < 2; part++) {
    const ops = Array.from({ length: 190 }, (_, i) => ({
      op: 'put',
      kind: 'contact',
      id: `coBig${part}x${i}`,
      data: { name },
    }));
    await sendEventOps(server, lead.token, lead.eventId, ops);
  }
  const exportPath = `/api/events/${lead.eventId}/export?token=${encodeURIComponent(lead.downloadKey)}`;
  const size = (await (await fetch(server.url + exportPath)).arrayBuffer()).byteLength;
  const fit = Math.floor(ADDRESS_SHARE / size);
  assert.ok(fit >= 1 && size > 5 * MiB, `an export of ${size} bytes`);
  t.diagnostic(`an export of ${size} bytes; ${fit} fit in the share`);

  const from = '127.0.0.70';
  const held = [];
  try {
    for (let i = 0; i < fit + 2; i++) held.push(await stopAfterHead(server, exportPath, { from }));
    assert.deepEqual(
      held.map((h) => h.status),
      [...Array(fit).fill(200), 429, 429],
    );
    const elsewhere = await stopAfterHead(server, exportPath, { from: '127.0.0.71' });
    held.push(elsewhere);
    assert.equal(elsewhere.status, 200, 'another address has its own share');
  } finally {
    for (const h of held) h.socket.destroy();
  }
  await sleep(300);
  const again = await stopAfterHead(server, exportPath, { from });
  again.socket.destroy();
  assert.equal(again.status, 200, 'the share came back once the readers went');
});

// A reset leaves nothing of the service's end; a close would leave it holding the queued answer (FIN_WAIT1),
// or waiting (TIME_WAIT) once the reader took all of it.
test('an answer whose reader takes nothing for 30 s is cut with a reset, and the kernel keeps nothing of it', async () => {
  const idle = (times) => stopAfterHead(server, largest.path, { times });
  const steady = async () => {
    const socket = await openConnection(server);
    download(socket, largest.path, { rate: 10_000 });
    return { socket };
  };
  const cases = [
    { name: 'takes nothing of an answer the kernel took whole from the service', cut: true, open: () => idle(1) },
    { name: 'takes nothing of answers the service still holds', cut: true, open: () => idle(6) },
    { name: 'takes 10 KB/s', cut: false, open: steady },
  ];
  const readers = await Promise.all(cases.map((c) => c.open()));
  try {
    await sleep(40_000);
    const ends = serviceEnds(
      server,
      readers.map((r) => r.socket.localPort),
    );
    const states = readers.map((r, i) => `${cases[i].name}: ${ends.get(r.socket.localPort)?.state ?? 'gone'}`);
    assert.deepEqual(
      states,
      cases.map((c) => `${c.name}: ${c.cut ? 'gone' : 'ESTABLISHED'}`),
    );
  } finally {
    for (const r of readers) r.socket.destroy();
  }
});
