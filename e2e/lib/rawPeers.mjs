// Peers that hold the service's memory the way hostile ones do: a request
// whose body (or a socket message whose frame) never ends, each from a chosen
// loopback source address (127.0.0.x).
import { connect as tcpConnect } from 'node:net';

const MiB = 1 << 20;

/** Writes `bytes` zero bytes in 1 MiB pieces, waiting for the socket to drain; stops when it closes. */
async function writeZeros(socket, bytes) {
  const piece = Buffer.alloc(Math.min(bytes, MiB));
  for (let sent = 0; sent < bytes && !socket.destroyed; sent += piece.length) {
    const part = piece.subarray(0, Math.min(piece.length, bytes - sent));
    if (!socket.write(part))
      await new Promise((go) => {
        const done = () => {
          socket.off('drain', done).off('close', done);
          go();
        };
        socket.on('drain', done).on('close', done);
      });
  }
}

/**
 * Opens a connection from `from` and sends `head` (request line and header fields, without the blank
 * line), then its body: `send` zero bytes, or the text `send`. Resolves { socket, written, answer }: `written` once the bytes
 * went out, `answer` resolves { status, headers } of the service's answer ({ status: 0 } when it
 * closed without one).
 */
export function rawRequest(server, from, head, send = 0) {
  return new Promise((ok, fail) => {
    let received = '';
    let answered;
    const answer = new Promise((done) => (answered = done));
    const socket = tcpConnect({ port: server.port, host: '127.0.0.1', localAddress: from }, () => {
      socket.write(`${head}\r\n\r\n`);
      const written = typeof send === 'number' ? writeZeros(socket, send) : Promise.resolve(socket.write(send));
      ok({ socket, written, answer });
    });
    socket.on('data', (b) => {
      received += b.toString('latin1');
      const end = received.indexOf('\r\n\r\n');
      const status = /^HTTP\/1\.1 (\d{3})/.exec(received);
      if (status && end > 0) answered({ status: Number(status[1]), headers: received.slice(0, end), received });
    });
    socket.on('close', () => answered({ status: 0 }));
    socket.on('error', () => {});
    socket.once('error', fail);
  });
}

/** The head of a POST of `length` bytes to `path`. */
export function postHead(path, { token, length, type = 'application/json' }) {
  const auth = token ? `Authorization: Bearer ${token}\r\n` : '';
  return `POST ${path} HTTP/1.1\r\nHost: 127.0.0.1\r\n${auth}Content-Type: ${type}\r\nContent-Length: ${length}`;
}

/** The code of the first close frame in what the service sent after the upgrade (undefined: none yet). */
function closeCodeIn(bytes) {
  let at = bytes.indexOf('\r\n\r\n') + 4;
  while (at > 3 && at + 2 <= bytes.length) {
    const opcode = bytes[at] & 0x0f;
    let length = bytes[at + 1] & 0x7f;
    let start = at + 2;
    if (length === 126) {
      length = bytes.readUInt16BE(at + 2);
      start += 2;
    } else if (length === 127) {
      length = Number(bytes.readBigUInt64BE(at + 2));
      start += 8;
    }
    if (start + length > bytes.length) return undefined;
    if (opcode === 8) return length >= 2 ? bytes.readUInt16BE(start) : 1005;
    at = start + length;
  }
  return undefined;
}

/**
 * Opens an event socket from `from` (the upgrade request may carry a body of `bodyBytes`), then, unless
 * `frameBytes` is 0, starts a text message that announces 8 MiB and sends `frameBytes` of it. Resolves
 * { socket, upgraded, written, closed }: `upgraded` resolves whether the service answered 101, `closed`
 * the code of the service's close frame (0 when the connection ended without one).
 */
export function unfinishedFrame(server, from, eventId, token, { frameBytes = 0, bodyBytes = 0 } = {}) {
  return new Promise((ok, fail) => {
    let received = Buffer.alloc(0);
    let upgradedAs, closedWith;
    const upgraded = new Promise((done) => (upgradedAs = done));
    const closed = new Promise((done) => (closedWith = done));
    const socket = tcpConnect({ port: server.port, host: '127.0.0.1', localAddress: from }, () => {
      const body = bodyBytes ? `\r\nContent-Length: ${bodyBytes}` : '';
      socket.write(
        `GET /api/events/${eventId}/ws?token=${encodeURIComponent(token)} HTTP/1.1\r\nHost: 127.0.0.1\r\n` +
          'Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n' +
          `Sec-WebSocket-Version: 13${body}\r\n\r\n`,
      );
      const written = (async () => {
        await writeZeros(socket, bodyBytes);
        if (!(await upgraded) || !frameBytes) return;
        const header = Buffer.alloc(14);
        header[0] = 0x81; // a text frame, final
        header[1] = 0x80 | 127; // masked, 64-bit length
        header.writeBigUInt64BE(BigInt(8 * MiB - 1), 2);
        socket.write(header); // the mask key is the last four (zero) bytes
        await writeZeros(socket, frameBytes);
      })();
      ok({ socket, upgraded, written, closed });
    });
    socket.on('data', (b) => {
      received = Buffer.concat([received, b]);
      if (received.includes('\r\n\r\n')) upgradedAs(received.toString('latin1', 0, 12) === 'HTTP/1.1 101');
      const code = closeCodeIn(received);
      if (code !== undefined) closedWith(code);
    });
    socket.on('close', () => {
      upgradedAs(false);
      closedWith(0);
    });
    socket.on('error', () => {});
    socket.once('error', fail);
  });
}

/**
 * From each of `addresses` source addresses (127.0.0.`first`…), opens `bodies` requests that send all
 * but the last byte of a 1 MiB body, `uploads` uploads that send all but the last byte of `uploadMb`,
 * and `frames` sockets (of `members` in turn, each a signed-in member of `eventId`) that send
 * `frameMb` of a message that never ends. Resolves the peers, each { kind, socket, outcome() }:
 * `outcome` resolves what the service did so far ("503", "1013", "held", …).
 */
export async function holdFromAddresses(
  server,
  { eventId, members, addresses, first = 10, bodies = 0, uploads = 0, uploadMb = 8, frames = 0, frameMb = 6 },
) {
  const peers = [];
  const answered = (p) => p.answer.then((a) => a.status);
  const add = async (kind, opened, ended) => {
    const peer = await opened;
    await peer.written;
    peers.push({ kind, socket: peer.socket, ended: ended(peer), answer: peer.answer });
  };
  const token = members[0].token;
  const upload = postHead(`/api/events/${eventId}/upload?name=big.bin`, {
    token,
    length: uploadMb * MiB,
    type: 'image/jpeg',
  });
  const opening = [];
  for (let a = 0; a < addresses; a++) {
    const from = `127.0.0.${first + a}`;
    for (let i = 0; i < bodies; i++)
      opening.push(
        add('body', rawRequest(server, from, postHead('/api/events', { token, length: MiB }), MiB - 1), answered),
      );
    for (let i = 0; i < uploads; i++)
      opening.push(add('upload', rawRequest(server, from, upload, uploadMb * MiB - 1), answered));
    for (let i = 0; i < frames; i++) {
      const member = members[(a * frames + i) % members.length];
      opening.push(
        add(
          'frame',
          unfinishedFrame(server, from, eventId, member.token, { frameBytes: frameMb * MiB }),
          (p) => p.closed,
        ),
      );
    }
  }
  await Promise.all(opening);
  for (const p of peers)
    p.outcome = async () => `${await Promise.race([p.ended, new Promise((go) => setTimeout(go, 10, 'held'))])}`;
  return peers;
}

/** Counts the peers' outcomes by kind: { "body 503": n, "frame held": n, … }. */
export async function outcomesOf(peers) {
  const counts = {};
  for (const p of peers) {
    const key = `${p.kind} ${await p.outcome()}`;
    counts[key] = (counts[key] ?? 0) + 1;
  }
  return counts;
}

/** Once the peer's first bytes went out, writes one more every `everyMs` until its socket closes. */
function dripping(peer, everyMs) {
  peer.written.then(() => {
    const drip = setInterval(() => peer.socket.write(Buffer.alloc(1)), everyMs);
    peer.socket.once('close', () => clearInterval(drip));
  });
  return peer;
}

/**
 * A request whose body sends all but its last `hold` bytes, then one of them every `everyMs`: a body
 * that never ends yet never looks stalled. Resolves rawRequest's { socket, written, answer }.
 */
export async function tricklingRequest(server, from, head, length, { hold = 64, everyMs = 3000 } = {}) {
  return dripping(await rawRequest(server, from, head, length - hold), everyMs);
}

/**
 * A socket whose message sends `frameBytes`, then one byte every `everyMs`. Resolves unfinishedFrame's
 * { socket, upgraded, written, closed }.
 */
export async function tricklingFrame(server, from, eventId, token, { frameBytes, everyMs }) {
  return dripping(await unfinishedFrame(server, from, eventId, token, { frameBytes }), everyMs);
}

/**
 * Keeps `count` peers open the way a flood does: each made by `open()` (resolving { socket }), and made
 * anew `pauseMs` after the service closed it. Resolves once the first `count` are open, with stop(),
 * which ends them all.
 */
export async function keepOpen(count, open, { pauseMs = 1000 } = {}) {
  let running = true;
  const live = new Set();
  const openOne = async () => {
    while (running) {
      try {
        const peer = await open();
        if (!running) peer.socket.destroy();
        else live.add(peer.socket);
        return peer;
      } catch {
        await new Promise((go) => setTimeout(go, pauseMs));
      }
    }
    return null;
  };
  const keep = async (peer) => {
    while (peer) {
      await new Promise((done) => (peer.socket.closed ? done() : peer.socket.once('close', done)));
      live.delete(peer.socket);
      await new Promise((go) => setTimeout(go, pauseMs));
      peer = running ? await openOne() : null;
    }
  };
  const loops = (await Promise.all(Array.from({ length: count }, openOne))).map(keep);
  return {
    async stop() {
      running = false;
      for (const socket of live) socket.destroy();
      await Promise.all(loops);
    },
  };
}
