// Socket peers that stop reading are closed within 45 s, whatever the event's
// traffic and whatever they still send, and leave presence; a peer that reads
// everything and sends nothing stays.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { startServer, openSocket, cid } from '../lib/server.mjs';
import { connect, joinAs, leadWithEvent } from './helpers.mjs';

let server;
let lead;
let viewers;
let watcher;
before(async () => {
  server = await startServer();
  lead = await leadWithEvent(server, 'stopped.lead@example.com');
  viewers = [];
  for (let i = 0; i < 20; i++) viewers.push(await joinAs(server, lead, `stopped.viewer${i}@example.com`, 'viewer'));
  watcher = await joinAs(server, lead, 'stopped.watcher@example.com', 'viewer');
});
after(async () => {
  await server?.stop();
});

/** The bytes the kernel holds to send from the service to these local ports. */
function heldFor(ports) {
  const hex = (port) => port.toString(16).toUpperCase().padStart(4, '0');
  const theirs = new Set(ports.map(hex));
  let bytes = 0;
  for (const line of readFileSync('/proc/net/tcp', 'utf8').split('\n').slice(1)) {
    const [, local, remote, , queues] = line.trim().split(/\s+/);
    if (local?.endsWith(`:${hex(server.port)}`) && theirs.has(remote.split(':')[1]))
      bytes += parseInt(queues.split(':')[0], 16);
  }
  return bytes;
}

/** Resolves once `test()` holds or `ms` have passed. */
async function until(test, ms) {
  for (const end = Date.now() + ms; !test() && Date.now() < end;) await sleep(100);
}

test('20 peers that stop reading while a member edits twice a second are closed within 45 s and shown offline', async (t) => {
  const editor = (await connect(server, lead.eventId, lead.token)).socket;
  // Reads all and sends nothing of its own: only its answers to the service's pings show it is there.
  const reading = (await connect(server, lead.eventId, watcher.token)).socket;
  const stopped = [];
  for (const viewer of viewers) stopped.push((await connect(server, lead.eventId, viewer.token)).socket);
  const stoppedIds = viewers.map((v) => v.user.id);
  const allOnline = await reading.next((m) => m.t === 'presence' && stoppedIds.every((id) => m.online.includes(id)));
  const presenceLater = () =>
    reading.messages.slice(reading.messages.indexOf(allOnline)).filter((m) => m.t === 'presence');
  const allGone = () => presenceLater().find((m) => !stoppedIds.some((id) => m.online.includes(id)));

  const stoppedPorts = stopped.map((peer) => peer.ws._socket.localPort);
  for (const peer of stopped) peer.ws.pause();
  const stoppedAt = Date.now();
  // Half of them go on sending frames the service ignores.
  const chatter = setInterval(() => stopped.slice(10).forEach((peer) => peer.send({ t: 'still-here' })), 500);
  let edits = 0;
  const editing = setInterval(() => {
    edits += 1;
    const data = { name: `Contact ${edits}`, notes: 'n'.repeat(9000), notes1: 'n'.repeat(9000) };
    editor.send({
      t: 'ops',
      rid: cid(),
      ops: [{ cid: cid(), op: 'put', kind: 'contact', id: `coEdit${edits}`, data }],
    });
  }, 500);
  let held = 0;
  try {
    await until(() => {
      held = Math.max(held, heldFor(stoppedPorts));
      return allGone();
    }, 60_000);
  } finally {
    clearInterval(editing);
    clearInterval(chatter);
  }
  const seconds = (Date.now() - stoppedAt) / 1000;
  const online = (allGone() ?? presenceLater().at(-1)).online;
  t.diagnostic(
    `${seconds.toFixed(0)} s after they stopped reading, through ${edits} edits: ${online.length} online; ` +
      `the kernel held up to ${(held / 1e6).toFixed(1)} MB for them`,
  );
  assert.deepEqual(online.sort(), [lead.user.id, watcher.user.id].sort(), 'only the reader and the editor stay');
  assert.ok(seconds <= 45, `all closed only after ${seconds.toFixed(0)} s`);
  // What waited for them is dropped at once, not sent on for minutes after the close.
  assert.equal(heldFor(stoppedPorts), 0);
  const gotLastEdit = () =>
    reading.messages.some((m) => m.t === 'delta' && m.changes.some((c) => c.id === `coEdit${edits}`));
  await until(gotLastEdit, 10_000);
  assert.ok(gotLastEdit(), 'the reader got the last edit');

  // Reading again, each finds its connection ended.
  for (const peer of stopped) peer.ws.resume();
  const ended = await Promise.race([Promise.all(stopped.map((peer) => peer.closed)), sleep(10_000)]);
  assert.ok(ended, 'every stopped peer finds its connection closed');
  for (const socket of [editor, reading]) {
    assert.equal(socket.ws.readyState, socket.ws.OPEN);
    socket.close();
  }
});
