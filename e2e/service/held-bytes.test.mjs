// What peers make the service hold in memory has one bound for the whole
// process, whatever the number of addresses they come from; a body counts
// by the bytes that arrived, not those announced; an upload goes to disk as
// it arrives, and what a killed service left of one is gone at its start.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startServer } from '../lib/server.mjs';
import { holdFromAddresses, outcomesOf, postHead, rawRequest, unfinishedFrame } from '../lib/rawPeers.mjs';
import { joinAs, leadWithEvent } from './helpers.mjs';

const MiB = 1 << 20;
const BUDGET_MB = 64;
// AddressSanitizer keeps freed memory resident for a while (its quarantine):
// what is measured here is what the service holds.
process.env.ASAN_OPTIONS = `${process.env.ASAN_OPTIONS ?? ''}:quarantine_size_mb=0`;

const uploadPath = (eventId) => `/api/events/${eventId}/upload?name=big.bin`;
const eventBody = JSON.stringify({ title: 'After', start: Date.now() + 9e9, end: Date.now() + 9.1e9, tz: 'UTC' });

/** Creates an event with a request sent from `from`; resolves the status. */
async function createEventFrom(server, from, token) {
  const req = await rawRequest(server, from, postHead('/api/events', { token, length: eventBody.length }), eventBody);
  const { status } = await req.answer;
  req.socket.destroy();
  return status;
}

let server;
let lead;
let members;
before(async () => {
  server = await startServer();
  lead = await leadWithEvent(server, 'held@example.com');
  // Each person may have 10 sockets open: the frames come from several.
  members = [lead];
  for (let i = 1; i < 4; i++) members.push(await joinAs(server, lead, `held${i}@example.com`, 'member'));
});
after(async () => {
  await server?.stop();
});

test('unfinished bodies, uploads and socket messages from many addresses hold no more than the budget', async (t) => {
  await sleep(500);
  const before = server.rssMb();
  const peers = await holdFromAddresses(server, {
    eventId: lead.eventId,
    members,
    addresses: 12,
    bodies: 8,
    uploads: 2,
    uploadMb: 2,
    frames: 2,
  });
  await sleep(1000);
  const grown = server.rssMb() - before;
  const outcomes = await outcomesOf(peers);
  t.diagnostic(`12 addresses: RSS +${grown.toFixed(0)} MB; ${JSON.stringify(outcomes)}`);
  for (const p of peers) p.socket.destroy();

  // Held whole, the bodies would be 96 MB, the messages 144 MB and the uploads 48 MB.
  assert.ok(grown < BUDGET_MB + 64, `RSS grew ${grown.toFixed(0)} MB`);
  assert.ok(outcomes['body 503'] > 0, 'bodies past the budget are answered 503');
  assert.ok(outcomes['frame 1013'] > 0, 'messages past the budget close their socket with 1013');
  const answers = await Promise.all(peers.filter((p) => p.kind === 'body').map((p) => p.answer));
  const busy = answers.find((a) => a.status === 503);
  assert.match(busy.headers, /\r\nRetry-After: \d+(\r\n|$)/i);

  // Once they are gone, the budget is whole again.
  await sleep(300);
  assert.equal(await createEventFrom(server, '127.0.0.9', lead.token), 200);
});

// With a 3 MB upload limit an address's bodies being read may hold 12 MB.
test('bodies count by the bytes that arrived: announced ones hold nothing, and one that stops sending is dropped', async () => {
  const small = await startServer({ args: ['--upload-mb', '3'] });
  try {
    const smallLead = await leadWithEvent(small, 'announce@example.com');
    const from = '127.0.0.40';
    const started = Date.now();
    const stalled = [];
    for (let i = 0; i < 20; i++)
      stalled.push(await rawRequest(small, from, postHead('/api/events', { token: smallLead.token, length: MiB }), 1));
    await Promise.all(stalled.map((s) => s.written));
    await sleep(200);
    assert.equal(await createEventFrom(small, from, smallLead.token), 200, 'the address still sends bodies');

    const ends = await Promise.all(stalled.map((s) => Promise.race([s.answer.then(() => 'dropped'), sleep(30_000)])));
    assert.deepEqual(new Set(ends), new Set(['dropped']));
    const seconds = (Date.now() - started) / 1000;
    assert.ok(seconds >= 9 && seconds < 30, `dropped after ${seconds.toFixed(1)} s`);
    for (const s of stalled) s.socket.destroy();
  } finally {
    await small.stop();
  }
});

test('a socket upgrade that carried a body gives its share back while the socket stays open', async () => {
  const small = await startServer({ args: ['--upload-mb', '3'] });
  try {
    const smallLead = await leadWithEvent(small, 'upgrade@example.com');
    const other = await joinAs(small, smallLead, 'upgrade2@example.com', 'member');
    const from = '127.0.0.41';
    const sockets = [];
    for (let i = 0; i < 12; i++) {
      const who = i % 2 ? other : smallLead;
      sockets.push(await unfinishedFrame(small, from, smallLead.eventId, who.token, { bodyBytes: MiB }));
    }
    const upgraded = await Promise.all(sockets.map((s) => s.upgraded));
    assert.deepEqual(new Set(upgraded), new Set([true]));
    const head = postHead(uploadPath(smallLead.eventId), {
      token: smallLead.token,
      length: 2 * MiB,
      type: 'image/jpeg',
    });
    const upload = await rawRequest(small, from, head, 2 * MiB);
    assert.equal((await upload.answer).status, 200, 'an upload from the address is read');
    assert.equal(await Promise.race([sockets[0].closed, sleep(100).then(() => 'open')]), 'open');
    for (const s of [...sockets, upload]) s.socket.destroy();
  } finally {
    await small.stop();
  }
});

test('what uploads cut off by a kill left on disk is removed at the next start', async () => {
  const partsOf = (eventId) =>
    readdirSync(join(server.dataDir, 'files', eventId)).filter((name) => name.endsWith('.part'));
  const head = postHead(uploadPath(lead.eventId), { token: lead.token, length: 4 * MiB, type: 'image/jpeg' });
  const uploads = await Promise.all([1, 2].map(() => rawRequest(server, '127.0.0.50', head, 2 * MiB)));
  await Promise.all(uploads.map((u) => u.written));
  await sleep(500);
  assert.equal(partsOf(lead.eventId).length, 2, 'unfinished uploads are written to disk as they arrive');
  await server.kill9();
  await server.restart();
  assert.deepEqual(partsOf(lead.eventId), []);
});
