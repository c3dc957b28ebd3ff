// The service under connection pressure: connections never take the file
// descriptors its own files need and it never spins, slow or idle connections
// are closed well within a minute, and the request log stays one whole line
// per request.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { connect as tcpConnect } from 'node:net';
import { readFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { startServer, api } from '../lib/server.mjs';

function openRaw(port) {
  return new Promise((ok, fail) => {
    const socket = tcpConnect(port, '127.0.0.1', () => ok(socket));
    socket.on('error', fail);
  });
}

/** Resolves the ms until the service closed this connection. */
function closedAfter(socket) {
  const opened = Date.now();
  return new Promise((ok) => {
    socket.on('error', () => {});
    socket.on('close', () => ok(Date.now() - opened));
  });
}

// CPU time the process has used, in clock ticks (utime + stime).
function cpuTicks(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return Number(fields[11]) + Number(fields[12]);
}

test('with more connections than file descriptors the service stays idle, then answers again', async () => {
  const server = await startServer({ fileLimit: 64 });
  try {
    // More connections than descriptors: past its cap, which leaves descriptors
    // for its own files, the service closes them at once.
    const raw = await Promise.all(Array.from({ length: 100 }, () => openRaw(server.port)));
    await sleep(300);
    const before = cpuTicks(server.pid);
    await sleep(1000);
    const used = cpuTicks(server.pid) - before;
    // A retry loop burns a whole core (100 ticks a second) or more.
    assert.ok(used < 30, `${used} ticks of CPU in one idle second`);
    for (const s of raw) s.destroy();
    const me = await api(server, 'GET', '/api/me');
    assert.equal(me.status, 401);
  } finally {
    await server.stop();
  }
});

test('idle connections and headers sent byte by byte are closed within seconds', async () => {
  const server = await startServer();
  try {
    const idle = await openRaw(server.port);
    const slow = await openRaw(server.port);
    const idleClosed = closedAfter(idle);
    const slowClosed = closedAfter(slow);
    slow.write('GET /api/me HTTP/1.1\r\nHost: x\r\n');
    const drip = setInterval(() => slow.writable && slow.write('X-Slow: a\r\n'), 1000);
    const [idleMs, slowMs] = await Promise.all([idleClosed, slowClosed]);
    clearInterval(drip);
    assert.ok(idleMs < 20_000, `idle connection kept ${idleMs} ms`);
    assert.ok(slowMs < 20_000, `slow header kept ${slowMs} ms`);
  } finally {
    await server.stop();
  }
});

test('concurrent requests each leave one whole line in the log', async () => {
  const server = await startServer();
  const paths = ['/api/me', '/api/nothing', '/api/overview', '/index.html'];
  const requests = Array.from({ length: 400 }, (_, i) => paths[i % paths.length]);
  await Promise.all(requests.map((path) => fetch(server.url + path).then((r) => r.arrayBuffer())));
  const log = server.log();
  await server.stop();
  const lines = log.split('\n').filter((l) => l && !l.startsWith('warning:'));
  const wellFormed = lines.filter((l) => /^GET \/\S* (200|401|404) \d+\.\d{3}ms$/.test(l));
  assert.deepEqual(
    lines.filter((l) => !wellFormed.includes(l)),
    [],
  );
  assert.equal(wellFormed.length, requests.length);
});
