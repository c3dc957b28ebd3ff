// Two floods one low-rights person can send, and what they cost the service:
// one 5 MB "ops" message of 100,000 refused operations (memory and disk
// growth), and one viewer opening many sockets at once (frames sent, memory,
// and how long another person's GET /api/me takes meanwhile).
// Usage: node bench/server/floods.mjs [sockets]   (QV_SERVER_BIN picks the binary)
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { addMember, api, openSocket, signInUser, startServer } from '../../e2e/lib/server.mjs';

const SOCKETS = Number(process.argv[2] ?? 1000);

function diskMb(dir) {
  let bytes = 0;
  for (const name of readdirSync(dir)) {
    const s = statSync(join(dir, name));
    bytes += s.isDirectory() ? diskMb(join(dir, name)) * 1048576 : s.size;
  }
  return bytes / 1048576;
}

async function eventWithViewer(server) {
  const lead = await signInUser(server, 'lead@bench.example', 'Lead');
  const made = await api(server, 'POST', '/api/events', {
    token: lead.token,
    body: { title: 'Flood', start: Date.now() + 86_400_000, end: Date.now() + 90_000_000, tz: 'UTC' },
  });
  const eventId = made.body.id;
  const viewer = await addMember(server, lead.token, eventId, 'viewer@bench.example', 'Vi', 'viewer');
  return { lead, viewer, eventId };
}

async function opsFlood() {
  const server = await startServer();
  try {
    const { viewer, eventId } = await eventWithViewer(server);
    const socket = await openSocket(server, eventId, viewer.token);
    await socket.next((m) => m.t === 'presence');
    await sleep(300);
    const rss0 = server.rssMb();
    const disk0 = diskMb(server.dataDir);
    const ops = Array.from({ length: 100_000 }, (_, i) => ({
      cid: `c${i}`,
      op: 'put',
      kind: 'risk',
      id: `r${i}`,
      data: {},
    }));
    const frame = JSON.stringify({ t: 'ops', rid: 'flood', ops });
    const t0 = performance.now();
    socket.send(frame);
    const ack = await socket.next((m) => m.t === 'ack', 120_000);
    const ms = performance.now() - t0;
    await sleep(300);
    console.log(
      `ops flood: frame ${(frame.length / 1048576).toFixed(1)} MB, ${ack.results.length} results in ${ms.toFixed(0)} ms; ` +
        `RSS +${(server.rssMb() - rss0).toFixed(1)} MB, disk +${(diskMb(server.dataDir) - disk0).toFixed(2)} MB`,
    );
    socket.close();
  } finally {
    await server.stop();
  }
}

async function socketFlood() {
  const server = await startServer({ fileLimit: SOCKETS + 200 });
  try {
    const { lead, viewer, eventId } = await eventWithViewer(server);
    const rss0 = server.rssMb();
    const sockets = [];
    let meWorst = 0;
    const probe = (async () => {
      while (sockets.length < SOCKETS) {
        const t0 = performance.now();
        await api(server, 'GET', '/api/me', { token: lead.token });
        meWorst = Math.max(meWorst, performance.now() - t0);
        await sleep(50);
      }
    })();
    for (let i = 0; i < SOCKETS; i += 50) {
      const batch = await Promise.all(
        Array.from({ length: Math.min(50, SOCKETS - i) }, () => openSocket(server, eventId, viewer.token)),
      );
      sockets.push(...batch);
    }
    await probe;
    await sleep(1500);
    const frames = sockets.reduce((n, s) => n + s.messages.length, 0);
    const open = sockets.filter((s) => s.ws.readyState === 1).length;
    const t0 = performance.now();
    await api(server, 'GET', '/api/me', { token: lead.token });
    const meAfter = performance.now() - t0;
    console.log(
      `socket flood: ${SOCKETS} sockets of one viewer, ${open} stay open; ${frames} frames sent; ` +
        `RSS +${(server.rssMb() - rss0).toFixed(1)} MB; /api/me worst ${meWorst.toFixed(1)} ms while connecting, ` +
        `${meAfter.toFixed(1)} ms after`,
    );
    for (const s of sockets) s.close();
  } finally {
    await server.stop();
  }
}

await opsFlood();
await socketFlood();
