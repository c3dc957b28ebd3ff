// What hostile peers make the service hold: from 6 and from 60 source
// addresses (127.0.0.x), each address opens unfinished uploads, unfinished
// request bodies and sockets with unfinished messages; prints the service's
// RSS above its idle baseline against the 64 MB budget for what peers may
// hold, and what the service answered.
// Usage: node bench/server/held-bytes.mjs   (QV_SERVER_BIN picks the binary)
import { setTimeout as sleep } from 'node:timers/promises';
import { addMember, api, signInUser, startServer } from '../../e2e/lib/server.mjs';
import { holdFromAddresses, outcomesOf } from '../../e2e/lib/rawPeers.mjs';

const BUDGET_MB = 64;
const PER_ADDRESS = { bodies: 10, uploads: 2, uploadMb: 4, frames: 1, frameMb: 6 };

async function run(addresses) {
  const server = await startServer();
  try {
    const lead = await signInUser(server, 'lead@bench.example', 'Lead');
    const made = await api(server, 'POST', '/api/events', {
      token: lead.token,
      body: { title: 'Held', start: Date.now() + 86_400_000, end: Date.now() + 90_000_000, tz: 'UTC' },
    });
    const eventId = made.body.id;
    // Each person may have 10 sockets open.
    const members = [lead];
    for (let i = 1; i * 10 < addresses * PER_ADDRESS.frames; i++)
      members.push(await addMember(server, lead.token, eventId, `m${i}@bench.example`, `M${i}`, 'member'));
    await sleep(500);
    const idle = server.rssMb();
    const peers = await holdFromAddresses(server, { eventId, members, addresses, ...PER_ADDRESS });
    await sleep(1000);
    const grown = server.rssMb() - idle;
    const outcomes = await outcomesOf(peers);
    const sent =
      addresses *
      (PER_ADDRESS.bodies + PER_ADDRESS.uploads * PER_ADDRESS.uploadMb + PER_ADDRESS.frames * PER_ADDRESS.frameMb);
    console.log(
      `${addresses} addresses, ${peers.length} peers sending ${sent} MB unfinished: RSS +${grown.toFixed(0)} MB ` +
        `above idle (budget ${BUDGET_MB} MB); ${JSON.stringify(outcomes)}`,
    );
    for (const p of peers) p.socket.destroy();
  } finally {
    await server.stop();
  }
}

await run(6);
await run(60);
