// Uploads at real sizes: the limit holds to the byte whether a file is sent
// whole or in chunks, an upload that may not go anywhere is refused from its
// header before its bytes are read, and unfinished uploads hold bounded memory.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { connect as tcpConnect } from 'node:net';
import { startServer, signInUser } from '../lib/server.mjs';
import { leadWithEvent, joinAs } from './helpers.mjs';

const MiB = 1 << 20;

let server;
let lead;
before(async () => {
  server = await startServer();
  lead = await leadWithEvent(server, 'sizes@example.com');
});
after(async () => {
  await server?.stop();
});

const uploadPath = (eventId, query = 'name=photo.jpg') => `/api/events/${eventId}/upload?${query}`;

/** Uploads `size` bytes through fetch, whole (Content-Length) or as a chunked stream; resolves { status, body }. */
async function upload(target, token, size, chunked) {
  const bytes = Buffer.alloc(size, 7);
  const body = chunked
    ? new ReadableStream({
        start(controller) {
          for (let at = 0; at < size; at += MiB) controller.enqueue(bytes.subarray(at, at + MiB));
          controller.close();
        },
      })
    : bytes;
  const res = await fetch(target.url + uploadPath(target.eventId), {
    method: 'POST',
    headers: { authorization: `Bearer ${token}`, 'content-type': 'image/jpeg' },
    body,
    duplex: 'half',
  });
  return { status: res.status, body: await res.json() };
}

test('files up to the upload limit are stored and one byte more is refused, sent whole or in chunks', async () => {
  const small = await startServer({ args: ['--upload-mb', '3'] });
  try {
    const smallLead = await leadWithEvent(small, 'sizes3@example.com');
    const targets = [
      { limitMb: 25, url: server.url, eventId: lead.eventId, token: lead.token },
      { limitMb: 3, url: small.url, eventId: smallLead.eventId, token: smallLead.token },
    ];
    for (const { limitMb, token, ...target } of targets) {
      const limit = limitMb * MiB;
      const cases = [
        [2 * MiB, false, 200],
        [limit, false, 200],
        [limit, true, 200],
        [limit + 1, false, 413],
        [limit + 1, true, 413],
      ];
      for (const [size, chunked, status] of cases) {
        const label = `${size} bytes ${chunked ? 'chunked' : 'whole'}, limit ${limitMb} MB`;
        const answer = await upload(target, token, size, chunked);
        assert.equal(answer.status, status, `${label}: ${JSON.stringify(answer.body)}`);
        if (status === 200) assert.equal(answer.body.size, size, label);
        else assert.deepEqual(answer.body, { error: `The file is too large (limit ${limitMb} MB).` }, label);
      }
    }
  } finally {
    await small.stop();
  }
});

/**
 * Sends an upload's header and then, unless `bodyMb` is 0, that many MiB of chunks without the last one: the
 * upload never ends. Resolves { socket, answered, written }: `answered` resolves the status the service answered
 * with (0 when it closed without one), `written` once every chunk went out.
 */
function unfinishedUpload(path, token, bodyMb = 0) {
  return new Promise((ok, fail) => {
    const socket = tcpConnect(server.port, '127.0.0.1', () => {
      const auth = token ? `Authorization: Bearer ${token}\r\n` : '';
      socket.write(
        `POST ${path} HTTP/1.1\r\nHost: 127.0.0.1\r\n${auth}Content-Type: image/jpeg\r\n` +
          'Transfer-Encoding: chunked\r\n\r\n',
      );
      const chunk = Buffer.concat([Buffer.from(`${MiB.toString(16)}\r\n`), Buffer.alloc(MiB, 1), Buffer.from('\r\n')]);
      const drained = () =>
        new Promise((go) => {
          const done = () => {
            socket.off('drain', done).off('close', done);
            go();
          };
          socket.on('drain', done).on('close', done);
        });
      const written = (async () => {
        for (let i = 0; i < bodyMb && !socket.destroyed; i++) if (!socket.write(chunk)) await drained();
      })();
      ok({ socket, answered, written });
    });
    let received = '';
    const answered = new Promise((done) => {
      socket.on('data', (b) => {
        received += b.toString('latin1');
        const m = /^HTTP\/1\.1 (\d{3})/.exec(received);
        if (m) done(Number(m[1]));
      });
      socket.on('close', () => done(0));
    });
    socket.on('error', () => {});
    socket.once('error', fail);
  });
}

test('an upload that may not go anywhere is answered from its header, before its bytes are sent', async () => {
  const stranger = await signInUser(server, 'stranger.sizes@example.com', 'Stranger');
  const guest = await joinAs(server, lead, 'guest.sizes@example.com', 'guest');
  const cases = [
    ['no session', uploadPath(lead.eventId), '', 401],
    ['not a member', uploadPath(lead.eventId), stranger.token, 404],
    ['no such event', uploadPath('evNothing'), lead.token, 404],
    ['no right to the library', uploadPath(lead.eventId), guest.token, 403],
    ['unknown attachment', uploadPath(lead.eventId, 'name=a.jpg&attach=vendor%3A1'), lead.token, 400],
  ];
  for (const [label, path, token, status] of cases) {
    const { socket, answered } = await unfinishedUpload(path, token);
    assert.equal(await answered, status, label);
    socket.destroy();
  }
});

test('unfinished uploads, signed in or not, hold bounded memory', async (t) => {
  const flood = async (token) => {
    const before = server.rssMb();
    const uploads = await Promise.all(
      Array.from({ length: 40 }, () => unfinishedUpload(uploadPath(lead.eventId), token, 24)),
    );
    await Promise.all(uploads.map((u) => u.written));
    const grown = server.rssMb() - before;
    const statuses = await Promise.all(uploads.map((u) => Promise.race([u.answered, Promise.resolve('reading')])));
    for (const u of uploads) u.socket.destroy();
    return { grown, statuses };
  };

  // 40 × 24 MB read whole would be near a gigabyte.
  const anonymous = await flood('');
  t.diagnostic(`40 unfinished anonymous uploads: RSS +${anonymous.grown.toFixed(0)} MB, ${anonymous.statuses}`);
  assert.deepEqual(new Set(anonymous.statuses), new Set([401]));
  assert.ok(anonymous.grown < 100, `RSS grew ${anonymous.grown.toFixed(0)} MB`);

  // A member may upload, a few files at a time from one address; the rest wait their turn. (Under the
  // sanitizer build the memory freed while a chunked body grows stays resident for a while.)
  const member = await flood(lead.token);
  t.diagnostic(`40 unfinished uploads of a member: RSS +${member.grown.toFixed(0)} MB, ${member.statuses}`);
  const reading = member.statuses.filter((s) => s === 'reading').length;
  assert.ok(reading >= 1 && reading <= 4, `${reading} uploads read at once`);
  assert.deepEqual(new Set(member.statuses.filter((s) => s !== 'reading')), new Set([429]));
  assert.ok(member.grown < 600, `RSS grew ${member.grown.toFixed(0)} MB`);
});
