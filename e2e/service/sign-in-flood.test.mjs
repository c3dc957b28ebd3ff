// Sign-in codes asked for by a flood of fresh e-mail addresses from hundreds
// of client addresses, more than any of the service's tables holds: a newcomer
// still gets a code, and an address asked for up to its limit before the
// flood still gets no sixth within the hour.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Agent, request } from 'node:http';
import { startServer } from '../lib/server.mjs';

const CLIENTS = 700; // at 30 codes an hour each, more requests than the 20,000 addresses any table keeps
const PER_CLIENT = 30;
const AT_ONCE = 16;

/** Asks for a sign-in code for `email` from the loopback address `from`; resolves the status. */
function askCode(server, agent, email) {
  const body = JSON.stringify({ email });
  return new Promise((ok, fail) => {
    const req = request(
      `${server.url}/api/auth/code`,
      { method: 'POST', agent, headers: { 'content-type': 'application/json', 'content-length': body.length } },
      (res) => {
        res.resume();
        res.on('end', () => ok(res.statusCode));
      },
    );
    req.on('error', fail);
    req.end(body);
  });
}

/** One client address asking, one request after another over one connection; resolves the statuses. */
async function client(server, from, emails) {
  const agent = new Agent({ keepAlive: true, maxSockets: 1, localAddress: from });
  try {
    const statuses = [];
    for (const email of emails) statuses.push(await askCode(server, agent, email));
    return statuses;
  } finally {
    agent.destroy();
  }
}

/** The loopback address of flood client `n` (127.1.0.1 and on). */
const floodAddress = (n) => `127.1.${Math.floor(n / 250)}.${(n % 250) + 1}`;

test('a flood of fresh e-mail addresses turns no newcomer away and lifts no limit', async () => {
  const server = await startServer();
  try {
    assert.deepEqual(await client(server, '127.2.0.1', Array(6).fill('target@x.org')), [200, 200, 200, 200, 200, 429]);

    const started = Date.now();
    const counts = {};
    for (let first = 0; first < CLIENTS; first += AT_ONCE) {
      const batch = [];
      for (let n = first; n < Math.min(first + AT_ONCE, CLIENTS); n++) {
        const emails = Array.from({ length: PER_CLIENT }, (_, i) => `f${n}-${i}@flood.example`);
        batch.push(client(server, floodAddress(n), emails));
      }
      for (const statuses of await Promise.all(batch)) for (const s of statuses) counts[s] = (counts[s] ?? 0) + 1;
    }
    console.log(`${CLIENTS * PER_CLIENT} code requests in ${((Date.now() - started) / 1000).toFixed(1)} s`);
    assert.deepEqual(counts, { 200: CLIENTS * PER_CLIENT });

    assert.deepEqual(await client(server, '127.3.0.1', ['newcomer@x.org']), [200]);
    assert.deepEqual(await client(server, '127.3.0.2', ['target@x.org']), [429]);
  } finally {
    await server.stop();
  }
});
