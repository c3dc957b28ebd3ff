// Sockets whose reader falls behind, on an event with a 2.7 MB snapshot: one
// that asks for snapshots and reads none costs bounded memory, one that stops
// reading is closed once what waits for it passes its bound, and one that only
// pauses or reads slowly (a slow link) gets everything and stays open, as do
// readers that keep up with the largest messages.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { connect as netConnect } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';
import { startServer, openSocket, sendOps, cid } from '../lib/server.mjs';
import { connect, joinAs, leadWithEvent, snapshot } from './helpers.mjs';

let server;
let lead;
let leadSocket;
let viewer;
before(async () => {
  server = await startServer();
  lead = await leadWithEvent(server, 'slow.lead@example.com');
  leadSocket = (await connect(server, lead.eventId, lead.token)).socket;
  // Contacts reach viewers too: 300 of 9 KB make every snapshot 2.7 MB.
  for (let from = 0; from < 300; from += 50)
    await sendOps(
      leadSocket,
      Array.from({ length: 50 }, (_, i) => contactPut(`coBig${from + i}`, 9000)),
    );
  viewer = await joinAs(server, lead, 'slow.viewer@example.com', 'viewer');
});
after(async () => {
  leadSocket?.close();
  await server?.stop();
});

function contactPut(id, noteChars, fields = 1) {
  const data = { name: `Contact ${id}` };
  for (let f = 0; f < fields; f++) data[`notes${f || ''}`] = 'n'.repeat(noteChars);
  return { op: 'put', kind: 'contact', id, data };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

test('a viewer sending 100 hellos a second and reading nothing gets one snapshot at a time, then all it missed', async (t) => {
  const socket = await openSocket(server, lead.eventId, viewer.token);
  await socket.next((m) => m.t === 'presence');
  socket.ws.pause();
  const rss0 = server.rssMb();
  const ackMs = [];
  for (let i = 0; i < 30; i++) {
    for (let h = 0; h < 10; h++) socket.send({ t: 'hello', since: 0 });
    const started = performance.now();
    await sendOps(leadSocket, [contactPut(`coNew${i}`, 10)]);
    ackMs.push(performance.now() - started);
    await sleep(100);
  }
  const grown = server.rssMb() - rss0;
  t.diagnostic(`RSS +${grown.toFixed(0)} MB; the lead's acks took ${median(ackMs).toFixed(1)} ms (median)`);
  // One queued 2.7 MB snapshot per hello would be hundreds of megabytes.
  assert.ok(grown < 150, `RSS grew ${grown.toFixed(0)} MB`);

  socket.ws.resume();
  await socket.next((m) => m.t === 'delta' && m.changes.some((c) => c.id === 'coNew29'), 60_000);
  const snaps = socket.messages.filter((m) => m.t === 'snap');
  assert.ok(snaps.length >= 1 && snaps.length < 10, `${snaps.length} snapshots for 300 hellos`);
  assert.equal(socket.ws.readyState, socket.ws.OPEN, 'a reader that catches up stays connected');
  assert.equal(Object.keys(snaps[0].state.contact).length >= 300, true);
  socket.close();
});

test('a socket that stops reading is closed once the frames waiting for it pass the bound; it then starts afresh', async (t) => {
  const socket = await openSocket(server, lead.eventId, viewer.token);
  await socket.next((m) => m.t === 'presence');
  socket.ws.pause();
  socket.send({ t: 'hello', since: 0 });
  // Frames the service ignores keep the socket from looking idle: it is not closed for silence.
  const alive = setInterval(() => socket.send({ t: 'still-here' }), 500);
  // 18 schedule items of 54 KB shown to guests and viewers, then 23 changes to each: 24 deltas of
  // about 1 MB that the viewer sees, several times what may wait for one socket.
  const changes = 24;
  const start = Date.now() + 86_400_000;
  const items = Array.from({ length: 18 }, (_, j) => {
    const { data } = contactPut('', 9000, 6);
    return { op: 'put', kind: 'schedule', id: `scBig${j}`, data: { ...data, start, guestVisible: true } };
  });
  let closed;
  try {
    await sendOps(leadSocket, items);
    for (let i = 1; i < changes; i++) {
      const ops = items.map(({ id }) => ({ op: 'patch', kind: 'schedule', id, data: { title: `Version ${i}` } }));
      assert.ok((await sendOps(leadSocket, ops)).every((r) => r.ok));
    }
    socket.ws.resume();
    closed = await Promise.race([socket.closed, sleep(30_000).then(() => ({ code: 'still open' }))]);
  } finally {
    clearInterval(alive);
  }
  // Reading again in time, the peer hears why; later, it finds the connection cut.
  assert.ok(
    (closed.code === 1008 && closed.reason === 'Too far behind') || closed.code === 1006,
    JSON.stringify(closed),
  );
  const got = socket.messages.filter((m) => m.t === 'delta').length;
  t.diagnostic(`closed ${JSON.stringify(closed)} after ${got} of ${changes} changes`);
  assert.ok(got < changes, `${got} of ${changes} changes kept for a socket that read none`);

  const fresh = await snapshot(server, lead.eventId, viewer.token);
  assert.equal(fresh.state.schedule.scBig17.title, `Version ${changes - 1}`, 'a new snapshot holds every change');
});

/** Opens a socket whose peer takes at most `rate` bytes a second, as a phone on a poor link does. */
async function openSlowSocket(eventId, token, rate) {
  const { default: WebSocket } = await import('ws');
  const url = `${server.url.replace('http', 'ws')}/api/events/${eventId}/ws?token=${encodeURIComponent(token)}`;
  const started = Date.now();
  let taken = 0;
  let resume;
  const ws = new WebSocket(url, {
    createConnection(options) {
      const tcp = netConnect({ ...options, path: undefined });
      tcp.on('data', (chunk) => {
        taken += chunk.length;
        const ahead = started + (taken / rate) * 1000 - Date.now();
        if (ahead <= 0) return;
        tcp.pause();
        clearTimeout(resume);
        resume = setTimeout(() => tcp.resume(), ahead);
      });
      tcp.on('close', () => clearTimeout(resume));
      return tcp;
    },
  });
  const messages = [];
  ws.on('message', (data) => messages.push(JSON.parse(data.toString())));
  let failure;
  ws.on('error', (e) => (failure = e));
  const closed = new Promise((ok) => ws.on('close', (code, reason) => ok({ code, reason: reason.toString() })));
  await Promise.race([new Promise((ok) => ws.once('open', ok)), closed]);
  assert.equal(ws.readyState, ws.OPEN, String(failure));
  return { ws, messages, closed, taken: () => taken };
}

test('a reader at 90 KB/s stays connected while it takes snapshot after snapshot under light editing', async (t) => {
  const rate = 90_000;
  const slow = await openSlowSocket(lead.eventId, viewer.token, rate);
  let stillOpen = true;
  slow.closed.then(() => (stillOpen = false));
  const snaps = () => slow.messages.filter((m) => m.t === 'snap');
  const waitFor = async (test, ms) => {
    for (const end = Date.now() + ms; stillOpen && !test() && Date.now() < end;) await sleep(250);
  };
  const editor = (await connect(server, lead.eventId, lead.token)).socket;
  let edits = 0;
  const editing = setInterval(() => {
    edits += 1;
    editor.send({ t: 'ops', rid: cid(), ops: [{ cid: cid(), ...contactPut(`coEdit${edits}`, 10) }] });
  }, 3000);
  const started = Date.now();
  try {
    for (let n = 1; n <= 2 && stillOpen; n++) {
      slow.ws.send(JSON.stringify({ t: 'hello', since: 0 }));
      await waitFor(() => snaps().length >= n, 120_000);
    }
  } finally {
    clearInterval(editing);
  }
  const seconds = (Date.now() - started) / 1000;
  const mb = slow.taken() / 1e6;
  t.diagnostic(`${snaps().length} snapshots, ${mb.toFixed(1)} MB in ${seconds.toFixed(0)} s, open: ${stillOpen}`);
  if (!stillOpen) assert.fail(`closed after ${seconds.toFixed(0)} s: ${JSON.stringify(await slow.closed)}`);
  assert.equal(snaps().length, 2);
  assert.ok(seconds >= 40, `the reader took ${seconds.toFixed(0)} s, too little to outlast the idle time-out`);
  await waitFor(
    () => slow.messages.some((m) => m.t === 'delta' && m.changes.some((c) => c.id === `coEdit${edits}`)),
    30_000,
  );
  assert.ok(stillOpen, 'open until the last edit arrived');
  slow.ws.close();
  editor.close();
});

test('readers that keep up get the delta of the largest messages: 600 long tasks, an import of 1,000 long rows', async () => {
  const big = await leadWithEvent(server, 'big.lead@example.com');
  const member = await joinAs(server, big, 'big.member@example.com', 'member');
  const sender = (await connect(server, big.eventId, big.token)).socket;
  const reader = (await connect(server, big.eventId, member.token)).socket;
  const tasks = Array.from({ length: 600 }, (_, i) => ({
    op: 'put',
    kind: 'task',
    id: `tkLong${i}`,
    data: { title: `Task ${i}`, description: 'd'.repeat(7000) },
  }));
  const guests = Array.from({ length: 1000 }, (_, i) => ({
    op: 'put',
    kind: 'guest',
    id: `guLong${i}`,
    data: { name: `Guest ${i} `.padEnd(8000, 'g') },
  }));
  // Each message is under the 8 MiB frame limit, as the client cuts an import.
  for (const ops of [tasks, guests.slice(0, 500), guests.slice(500)]) {
    sender.send({ t: 'ops', rid: cid(), ops: ops.map((op) => ({ cid: cid(), ...op })) });
    const ack = await sender.next((m) => m.t === 'ack', 60_000);
    assert.ok(ack.results.length === ops.length && ack.results.every((r) => r.ok), JSON.stringify(ack).slice(0, 300));
  }
  for (const [who, socket] of [
    ['sender', sender],
    ['member', reader],
  ]) {
    await socket.next((m) => m.t === 'delta' && m.changes.some((c) => c.id === 'guLong999'), 60_000);
    const closed = await Promise.race([socket.closed, sleep(0).then(() => null)]);
    assert.equal(closed, null, `${who} closed: ${JSON.stringify(closed)}`);
    socket.close();
  }
});
