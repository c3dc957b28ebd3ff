// What readers that take nothing cost the service and the kernel: `readers`
// connections from one address each ask for the largest client file
// `requests` times at once and read nothing. Prints the service's RSS growth
// a reader and what the kernel queued for them, whether other addresses still
// sign in and download meanwhile, and what the kernel keeps of the readers'
// connections 45 s after the service cut them.
// Usage: node bench/server/slow-readers.mjs [readers] [requests]   (QV_SERVER_BIN picks the binary; the client must be built)
import { readFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { largestAsset, startServer } from '../../e2e/lib/server.mjs';
import { postHead, rawRequest } from '../../e2e/lib/rawPeers.mjs';
import { serviceEnds, stopAfterHead } from '../../e2e/lib/slowReader.mjs';

const READERS = Number(process.argv[2] ?? 512);
const REQUESTS = Number(process.argv[3] ?? 1);
const MB = 1e6;

const largest = largestAsset();

/** The kernel's count of orphaned TCP connections (the whole machine's). */
const orphans = () => Number(/TCP: .* orphan (\d+)/.exec(readFileSync('/proc/net/sockstat', 'latin1'))[1]);

/** Sign-in code requests from 10 other addresses; resolves how many were answered 200. */
async function signIns(server) {
  const asks = Array.from({ length: 10 }, async (_, i) => {
    const body = JSON.stringify({ email: `other${i}@bench.example` });
    const req = await rawRequest(
      server,
      `127.0.0.${90 + i}`,
      postHead('/api/auth/code', { length: body.length }),
      body,
    );
    const { status } = await Promise.race([req.answer, sleep(10_000).then(() => ({ status: 0 }))]);
    req.socket.destroy();
    return status;
  });
  return (await Promise.all(asks)).filter((s) => s === 200).length;
}

/** Downloads of the file from another address; resolves how many came whole. */
async function downloads(server) {
  const gets = Array.from({ length: 4 }, async () => {
    const res = await fetch(server.url + largest.path, { signal: AbortSignal.timeout(10_000) }).catch(() => null);
    return res?.status === 200 && (await res.arrayBuffer()).byteLength === largest.bytes;
  });
  return (await Promise.all(gets)).filter(Boolean).length;
}

const server = await startServer();
try {
  await sleep(500);
  const rss0 = server.rssMb();
  const readers = [];
  for (let i = 0; i < READERS; i++)
    readers.push(await stopAfterHead(server, largest.path, { from: '127.0.0.80', times: REQUESTS }));
  await sleep(1000);
  const grown = server.rssMb() - rss0;
  const ports = readers.map((r) => r.socket.localPort);
  const queued = (ends) => [...ends.values()].reduce((sum, e) => sum + e.queued, 0) / MB;
  const held = serviceEnds(server, ports);
  const [signedIn, whole] = await Promise.all([signIns(server), downloads(server)]);
  console.log(
    `${READERS} readers of ${(largest.bytes / MB).toFixed(2)} MB (${REQUESTS} at once each) from one address: ` +
      `RSS +${grown.toFixed(1)} MB, ${((grown * 1024) / READERS).toFixed(0)} KB a reader; ` +
      `the kernel queued ${queued(held).toFixed(0)} MB for them; meanwhile from other addresses ` +
      `${signedIn}/10 sign-ins and ${whole}/4 downloads`,
  );

  const started = Date.now();
  const open = () => [...serviceEnds(server, ports).values()].filter((e) => e.state === 'ESTABLISHED').length;
  while (open() > 0 && Date.now() - started < 90_000) await sleep(1000);
  const cutAfter = (Date.now() - started) / 1000;
  await sleep(45_000);
  const left = serviceEnds(server, ports);
  console.log(
    `all cut within ${cutAfter.toFixed(0)} s of being held; 45 s later the kernel keeps ${left.size} of their ` +
      `connections (${orphans()} orphans on the machine), holding ${queued(left).toFixed(0)} MB`,
  );
  for (const r of readers) r.socket.destroy();
} finally {
  await server.stop();
}
