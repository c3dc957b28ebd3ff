// Downloads on raw connections read the way a slow or stalling link reads
// them: at a set rate, or not at all for a while.
import { connect as tcpConnect } from 'node:net';

/** Opens a connection to the service; resolves the socket. */
export function openConnection(server) {
  return new Promise((ok, fail) => {
    const socket = tcpConnect(server.port, '127.0.0.1', () => ok(socket));
    socket.once('error', fail);
  });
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
