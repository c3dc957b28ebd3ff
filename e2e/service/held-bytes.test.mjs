// What peers make the service hold in memory has one bound for the whole
// process, whatever the number of addresses they come from, and inside it
// each address's bodies and each account's socket messages hold a share, so
// that a flood from one address or one account leaves everyone else their
// sign-ins and changes; a body counts by the bytes that arrived, not those
// announced; an upload goes to disk as it arrives, and what a killed service
// left of one is gone at its start.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startServer } from '../lib/server.mjs';
import {
  holdFromAddresses,
  keepOpen,
  outcomesOf,
  postHead,
  rawRequest,
  tricklingFrame,
  tricklingRequest,
  unfinishedFrame,
} from '../lib/rawPeers.mjs';
import { api, cid, openSocket, sendOps } from '../lib/server.mjs';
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

// An address's bodies may hold 8 MiB: twenty announced bodies of 1 MiB would be more.
test('bodies count by the bytes that arrived: announced ones hold nothing, and one that stops sending is dropped', async () => {
  const small = await startServer();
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

/** Sends `text` as the body of `head` from `from`, `bytes` every 100 ms; resolves the answer's status. */
async function pacedRequest(server, from, head, text, bytes) {
  const req = await rawRequest(server, from, head, '');
  for (let at = 0; at < text.length && !req.socket.destroyed; at += bytes, await sleep(100))
    req.socket.write(text.slice(at, at + bytes));
  const { status } = await req.answer;
  req.socket.destroy();
  return status;
}

// Never still for long, yet far too slow: a byte every 2 s holds a body or a message only until its
// grace (10 s) is over; a body that comes at 2 KB/s is read however long it takes.
test('a body or message that comes slower than 1 KB/s is cut after its grace; a faster one is read', async () => {
  const slowBody = tricklingRequest(
    server,
    '127.0.0.44',
    postHead('/api/events', { token: lead.token, length: 4096 }),
    4096,
    {
      hold: 4095,
      everyMs: 2000,
    },
  );
  const slowMessage = tricklingFrame(server, '127.0.0.44', lead.eventId, members[1].token, {
    frameBytes: 1,
    everyMs: 2000,
  });
  const started = Date.now();
  const cut = async (peer, ended) => {
    const outcome = await Promise.race([ended(await peer), sleep(25_000).then(() => 'held')]);
    (await peer).socket.destroy();
    return [outcome, Math.round((Date.now() - started) / 1000)];
  };
  const steady = eventBody.padEnd(30_000, ' ');
  const [body, message, steadyStatus] = await Promise.all([
    cut(slowBody, (p) => p.answer.then((a) => a.status)),
    cut(slowMessage, (p) => p.closed),
    pacedRequest(
      server,
      '127.0.0.45',
      postHead('/api/events', { token: lead.token, length: steady.length }),
      steady,
      200,
    ),
  ]);
  assert.equal(body[0], 408, 'the trickling body is answered 408');
  assert.equal(message[0], 1008, "the trickling message's socket is closed with 1008");
  for (const [, seconds] of [body, message]) assert.ok(seconds >= 9 && seconds <= 13, `cut after ${seconds} s`);
  assert.equal(steadyStatus, 200, 'a body at 2 KB/s is read whole after 15 s');
});

test('a socket upgrade that carried a body gives its share back while the socket stays open', async () => {
  const small = await startServer({ args: ['--upload-mb', '3'] });
  try {
    const smallLead = await leadWithEvent(small, 'upgrade@example.com');
    const other = await joinAs(small, smallLead, 'upgrade2@example.com', 'member');
    const from = '127.0.0.41';
    // One after another, more than the address's share of memory (8 MiB) in all.
    const sockets = [];
    const upgraded = [];
    for (let i = 0; i < 12; i++) {
      const who = i % 2 ? other : smallLead;
      sockets.push(await unfinishedFrame(small, from, smallLead.eventId, who.token, { bodyBytes: MiB }));
      upgraded.push(await sockets[i].upgraded);
    }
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

test('routes anyone may call refuse a body larger than they need, announced or chunked', async () => {
  const chunkedHead = (path) => `POST ${path} HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked`;
  const chunks = (bytes) => `${bytes.toString(16)}\r\n${' '.repeat(bytes)}\r\n0\r\n\r\n`;
  const rsvp = `/api/rsvp/${lead.eventId}/gtNone`;
  const cases = [
    [postHead('/api/auth/code', { length: 16 * 1024 + 1 }), 0],
    [postHead('/api/auth/verify', { length: 16 * 1024 + 1 }), 0],
    [postHead(rsvp, { length: 80 * 1024 + 1 }), 0],
    [chunkedHead('/api/auth/code'), chunks(16 * 1024 + 1)],
    [chunkedHead(rsvp), chunks(80 * 1024 + 1)],
  ];
  for (const [head, body] of cases) {
    const req = await rawRequest(server, '127.0.0.42', head, body);
    const { status, received } = await req.answer;
    req.socket.destroy();
    assert.equal(status, 413, head);
    assert.match(received, /"The request is too large\."/);
  }
});

test("an account's socket messages hold its share, and one that stops arriving is dropped with its socket", async () => {
  const [one, other] = members;
  const started = Date.now();
  // 9 MiB from one account, more than its share (8 MiB); 3 MiB from another.
  const peers = [];
  for (const who of [one, one, one, other])
    peers.push(await unfinishedFrame(server, '127.0.0.43', lead.eventId, who.token, { frameBytes: 3 * MiB }));
  await Promise.all(peers.map((p) => p.written));
  const codes = await Promise.all(peers.map((p) => Promise.race([p.closed, sleep(30_000).then(() => 'open')])));
  const seconds = (Date.now() - started) / 1000;
  for (const p of peers) p.socket.destroy();
  assert.deepEqual(codes.slice(0, 3).sort(), [1008, 1008, 1013], 'past its share, one socket of the account is closed');
  assert.equal(codes[3], 1008, "the other account's message is held until it stops arriving");
  assert.ok(seconds >= 9 && seconds < 20, `dropped after ${seconds.toFixed(1)} s`);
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

/** Asks for a sign-in code from `from`; resolves the answer's status (0: none within 5 s). */
async function askCode(server, from, email) {
  const body = JSON.stringify({ email });
  const req = await rawRequest(server, from, postHead('/api/auth/code', { length: body.length }), body);
  const { status } = await Promise.race([req.answer, sleep(5000).then(() => ({ status: 0 }))]);
  req.socket.destroy();
  return status;
}

/**
 * Makes a small change every 0.5 s for `ms`, as the client does: a change not acknowledged when its socket
 * closes goes again on a new one. Resolves { acked, made, closes }.
 */
async function memberChanges(server, member, ms) {
  const open = async () => {
    const socket = await openSocket(server, member.eventId, member.token);
    await socket.next((m) => m.t === 'presence');
    return socket;
  };
  let socket = await open();
  let acked = 0;
  let made = 0;
  let closes = 0;
  for (const end = Date.now() + ms; Date.now() < end; await sleep(500)) {
    made++;
    const op = { cid: `cm${made}`, op: 'put', kind: 'contact', id: `coFlood${made}`, data: { name: `Flood ${made}` } };
    for (;;) {
      const sent = sendOps(socket, [op]).then(
        () => 'acked',
        () => 'lost',
      );
      const outcome = await Promise.race([sent, socket.closed.then(() => 'closed')]);
      if (outcome === 'acked') acked++;
      if (outcome !== 'closed') break;
      closes++;
      await sleep(200);
      socket = await open();
    }
  }
  socket.close();
  return { acked, made, closes };
}

const longTask = [{ op: 'put', kind: 'task', id: 'tkLong', data: { title: 'Long', description: 'd'.repeat(10_000) } }];
// An import of 1,000 guests in one message, as the client sends it (about 280 KB).
const guestImport = Array.from({ length: 1000 }, (_, i) => ({
  op: 'put',
  kind: 'guest',
  id: `guImport${i}`,
  data: { name: `Guest ${i}`, email: `guest${i}@example.com`, rsvp: 'invited', notes: 'n'.repeat(200) },
}));

/**
 * `member` sends a 10 KB change, then a 1,000-guest import, each on a new socket and once more on another
 * after a close, as the client does. Resolves the tries each took to be acknowledged (0: not within two).
 */
async function largeChanges(server, member) {
  const tries = {};
  for (const [what, ops] of [
    ['10 KB change', longTask],
    ['1,000-guest import', guestImport],
  ]) {
    tries[what] = 0;
    for (let attempt = 1; attempt <= 2 && !tries[what]; attempt++) {
      const socket = await openSocket(server, member.eventId, member.token);
      socket.send({ t: 'ops', rid: cid(), ops: ops.map((op) => ({ cid: cid(), ...op })) });
      const acked = socket
        .next((m) => m.t === 'ack', 20_000)
        .then(
          (ack) => ack.results.every((r) => r.ok),
          () => false,
        );
      if (await Promise.race([acked, socket.closed.then(() => false)])) tries[what] = attempt;
      socket.close();
    }
  }
  return tries;
}

/**
 * For `ms`, another person asks for a sign-in code every 0.5 s (from 127.0.0.200-209, within the limit per
 * address) and `member` makes changes, small ones all along and large ones once; resolves
 * { signedIn: [ok, asked], changes, large, rssMb } (rssMb: the most the service grew from `rss0`).
 */
async function othersMeanwhile(server, member, ms, rss0) {
  let rssMb = 0;
  const sampling = setInterval(() => (rssMb = Math.max(rssMb, server.rssMb() - rss0)), 250);
  const changes = memberChanges(server, member, ms);
  const large = sleep(ms / 3).then(() => largeChanges(server, member));
  const asks = [];
  for (let i = 0, end = Date.now() + ms; Date.now() < end; i++, await sleep(500))
    asks.push(askCode(server, `127.0.0.${200 + (i % 10)}`, `other${i}@example.com`));
  const statuses = await Promise.all(asks);
  const result = {
    signedIn: [statuses.filter((s) => s === 200).length, statuses.length],
    changes: await changes,
    large: await large,
  };
  clearInterval(sampling);
  return { ...result, rssMb };
}

const signInHead = postHead('/api/auth/code', { length: MiB });
const eventHead = (token) => postHead('/api/events', { token, length: MiB });
const opened = async (peer) => {
  const p = await peer;
  await p.written;
  return p;
};

// Floods from one address, a few, or one account, each enough to hold the
// whole budget if nothing shared it out. Each keeps its peers open, opening
// anew those the service closes.
const floods = [
  {
    what: 'one address sends 64 sign-in code requests of 1 MiB, all but their end',
    start: (server) => keepOpen(64, () => opened(tricklingRequest(server, '127.0.0.60', signInHead, MiB))),
  },
  {
    what: 'one address sends 64 bodies of 1 MiB to a signed-in route, all but their end',
    start: (server, attacker) =>
      keepOpen(64, () => opened(tricklingRequest(server, '127.0.0.61', eventHead(attacker.token), MiB))),
  },
  {
    what: 'one address sends 60 sign-in requests of 1 MiB, all but their end, and 452 headers alone',
    start: async (server) => {
      const bodies = await keepOpen(60, () => opened(tricklingRequest(server, '127.0.0.62', signInHead, MiB)));
      const heads = await keepOpen(452, () => opened(rawRequest(server, '127.0.0.62', signInHead)));
      return { stop: () => Promise.all([bodies.stop(), heads.stop()]) };
    },
  },
  {
    what: '8 addresses send 512 headers each that announce 1 MiB',
    start: async (server, attacker) => {
      const floods = await Promise.all(
        Array.from({ length: 8 }, (_, a) =>
          keepOpen(512, () => opened(rawRequest(server, `127.0.0.${70 + a}`, eventHead(attacker.token)))),
        ),
      );
      return { stop: () => Promise.all(floods.map((f) => f.stop())) };
    },
  },
  {
    what: '7 addresses send 512 sign-in bodies each, one byte, then a byte every 8 s',
    start: async (server) => {
      const head = postHead('/api/auth/code', { length: 16 * 1024 });
      const floods = await Promise.all(
        Array.from({ length: 7 }, (_, a) =>
          keepOpen(512, () =>
            opened(
              tricklingRequest(server, `127.0.0.${90 + a}`, head, 16 * 1024, { hold: 16 * 1024 - 1, everyMs: 8000 }),
            ),
          ),
        ),
      );
      return { stop: () => Promise.all(floods.map((f) => f.stop())) };
    },
  },
  {
    what: '8 accounts open 128 sockets each, each sends 3 KB of a message, then a byte every 8 s',
    start: async (server) => {
      const floods = await Promise.all(
        Array.from({ length: 8 }, async (_, a) => {
          // A person may have 10 sockets on an event: 13 events give 128.
          const account = await leadWithEvent(server, `trickle${a}@example.com`);
          const events = [account.eventId];
          while (events.length < 13) {
            const made = await api(server, 'POST', '/api/events', {
              token: account.token,
              body: JSON.parse(eventBody),
            });
            events.push(made.body.id);
          }
          let opens = 0;
          return keepOpen(128, () =>
            opened(
              tricklingFrame(server, `127.0.0.${100 + a}`, events[opens++ % 13], account.token, {
                frameBytes: 3000,
                everyMs: 8000,
              }),
            ),
          );
        }),
      );
      return { stop: () => Promise.all(floods.map((f) => f.stop())) };
    },
  },
  {
    what: "one account's 8 sockets stop 8,388,000 bytes into a message",
    start: (server, attacker) =>
      keepOpen(8, () =>
        opened(unfinishedFrame(server, '127.0.0.80', attacker.eventId, attacker.token, { frameBytes: 8_388_000 })),
      ),
  },
];

for (const [i, flood] of floods.entries())
  test(`while ${flood.what}, others sign in and a member's changes are acknowledged`, async (t) => {
    const flooded = await startServer();
    try {
      const attacker = await leadWithEvent(flooded, `flood${i}@example.com`);
      const member = await leadWithEvent(flooded, `member${i}@example.com`);
      await sleep(500);
      const rss0 = flooded.rssMb();
      const attack = await flood.start(flooded, attacker);
      const measured = await othersMeanwhile(flooded, member, 15_000, rss0).finally(attack.stop);
      const { signedIn, changes, large, rssMb } = measured;
      t.diagnostic(
        `sign-ins ${signedIn.join('/')}, changes ${JSON.stringify(changes)}, large changes' tries ` +
          `${JSON.stringify(large)}, RSS +${rssMb.toFixed(0)} MB`,
      );
      assert.ok(signedIn[0] >= 0.95 * signedIn[1], `${signedIn.join(' of ')} sign-in codes given`);
      assert.ok(changes.acked >= 0.95 * changes.made, `${changes.acked} of ${changes.made} changes acknowledged`);
      assert.ok(changes.closes <= 1, `the member's socket closed ${changes.closes} times`);
      for (const [what, tries] of Object.entries(large)) assert.ok(tries > 0, `${what} not acknowledged in two tries`);
      assert.ok(rssMb < BUDGET_MB + 16, `RSS grew ${rssMb.toFixed(0)} MB`);
    } finally {
      await flooded.stop();
    }
  });
