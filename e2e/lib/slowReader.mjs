// Downloads on raw connections read the way a slow or stalling link reads
// them: at a set rate, or not at all for a while.
import { readFileSync } from 'node:fs';
import { connect as tcpConnect } from 'node:net';

/** Opens a connection to the service, from the loopback address `from`; resolves the socket. */
export function openConnection(server, { from } = {}) {
  return new Promise((ok, fail) => {
    const socket = tcpConnect({ port: server.port, host: '127.0.0.1', localAddress: from }, () => ok(socket));
    socket.once('error', fail);
  });
}

/**
 * Asks for `path` from `from`, `times` times at once on the connection, and stops reading once the first
 * answer's header came. Resolves { socket, status }.
 */
export async function stopAfterHead(server, path, { from, times = 1 } = {}) {
  const socket = await openConnection(server, { from });
  socket.on('error', () => {});
  const status = await new Promise((ok) => {
    let head = '';
    const onData = (chunk) => {
      head += chunk.toString('latin1');
      if (!head.includes('\r\n\r\n')) return;
      socket.pause();
      socket.off('data', onData);
      ok(Number(/^HTTP\/1\.1 (\d{3})/.exec(head)?.[1] ?? 0));
    };
    socket.on('data', onData);
    socket.once('close', () => ok(0));
    socket.write(`GET ${path} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n`.repeat(times));
  });
  return { socket, status };
}

const tcpStates = {
  '01': 'ESTABLISHED',
  '04': 'FIN_WAIT1',
  '05': 'FIN_WAIT2',
  '06': 'TIME_WAIT',
  '07': 'CLOSE',
  '08': 'CLOSE_WAIT',
  '09': 'LAST_ACK',
  '0B': 'CLOSING',
};

/**
 * What the kernel keeps of the service's end of connections from loopback ports: for each of `peerPorts`
 * it still lists, { state, queued } (queued: the bytes it holds for the peer). Linux only.
 */
export function serviceEnds(server, peerPorts) {
  const wanted = new Set(peerPorts);
  const ends = new Map();
  for (const line of readFileSync('/proc/net/tcp', 'latin1').split('\n').slice(1)) {
    const [, local, remote, state, queues] = line.trim().split(/\s+/);
    if (!local) continue;
    const port = parseInt(remote.split(':')[1], 16);
    if (parseInt(local.split(':')[1], 16) !== server.port || !wanted.has(port)) continue;
    ends.set(port, { state: tcpStates[state] ?? state, queued: parseInt(queues.split(':')[0], 16) });
  }
  return ends;
}

/**
 * Asks for `path` on an open connection and reads the answer's body at most `rate` bytes a second, after
 * reading nothing for `pauseMs` once the header came. Resolves { status, whole, got, seconds }: `whole` when
 * all Content-Length bytes came, `got` the body bytes that did. The connection stays open for another request.
 */
export function download(socket, path, { rate = Infinity, pauseMs = 0 } = {}) {
  return new Promise((ok) => {
    const started = Date.now();
    let head = Buffer.alloc(0);
    let status = 0;
    let length = -1;
    let got = 0;
    let bodyFrom = 0;
    let resume;
    const done = () => {
      clearTimeout(resume);
      socket.off('data', onData).off('close', done);
      socket.resume();
      ok({ status, whole: length >= 0 && got === length, got, seconds: (Date.now() - started) / 1000 });
    };
    const onData = (chunk) => {
      if (length < 0) {
        head = Buffer.concat([head, chunk]);
        const end = head.indexOf('\r\n\r\n');
        if (end < 0) return;
        const text = head.toString('latin1', 0, end);
        status = Number(/^HTTP\/1\.1 (\d{3})/.exec(text)?.[1] ?? 0);
        length = Number(/\r\ncontent-length: *(\d+)/i.exec(text)?.[1] ?? 0);
        got = head.length - end - 4;
        bodyFrom = Date.now() + pauseMs;
      } else got += chunk.length;
      if (got >= length) return done();
      const ahead = bodyFrom + (got / rate) * 1000 - Date.now();
      if (!(ahead > 0)) return;
      socket.pause();
      clearTimeout(resume);
      resume = setTimeout(() => socket.resume(), ahead);
    };
    socket.on('data', onData).on('close', done);
    socket.write(`GET ${path} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n`);
  });
}
