// A small front for the service: it serves the built client's files itself and
// passes "/api/" requests and the event socket to the service behind it. The
// front stays up while the service is stopped and started again (on another
// port), so a page keeps its address across an outage, as behind any web front.
import { createServer, request } from 'node:http';
import { connect } from 'node:net';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
};

async function serveFile(clientDir, path, res) {
  const wanted = path === '/' ? '/index.html' : decodeURIComponent(path);
  const file = normalize(join(clientDir, wanted));
  if (!file.startsWith(clientDir + sep)) return res.writeHead(404).end('Not found');
  try {
    const body = await readFile(file);
    res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' }).end(body);
  } catch {
    res.writeHead(404).end('Not found');
  }
}

/**
 * Starts the front on a free loopback port. `target()` answers the service's
 * current port, or 0 while it is down. Answers { url, close() }.
 */
export async function startFront({ clientDir, target }) {
  const sockets = new Set();
  const server = createServer((req, res) => {
    const path = (req.url ?? '/').split('?')[0];
    if (!path.startsWith('/api/')) return void serveFile(clientDir, path, res);
    const port = target();
    if (!port) return void req.socket.destroy();
    const upstream = request(
      { host: '127.0.0.1', port, path: req.url, method: req.method, headers: req.headers },
      (answer) => {
        res.writeHead(answer.statusCode ?? 502, answer.headers);
        answer.pipe(res);
      },
    );
    // An unreachable service reaches the page as a failed connection, not an answer.
    upstream.on('error', () => req.socket.destroy());
    req.pipe(upstream);
  });
  server.on('upgrade', (req, client, head) => {
    const port = target();
    if (!port) return client.destroy();
    const upstream = connect(port, '127.0.0.1', () => {
      const lines = [`${req.method} ${req.url} HTTP/1.1`];
      for (let i = 0; i < req.rawHeaders.length; i += 2) lines.push(`${req.rawHeaders[i]}: ${req.rawHeaders[i + 1]}`);
      upstream.write(lines.join('\r\n') + '\r\n\r\n');
      upstream.write(head);
      upstream.pipe(client);
      client.pipe(upstream);
    });
    for (const s of [client, upstream]) {
      sockets.add(s);
      s.on('close', () => sockets.delete(s));
    }
    upstream.on('error', () => client.destroy());
    client.on('error', () => upstream.destroy());
  });
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    /** Cuts every open connection, as a stopped service would. */
    dropConnections() {
      for (const s of sockets) s.destroy();
    },
    close: () =>
      new Promise((ok) => {
        for (const s of sockets) s.destroy();
        server.close(() => ok());
      }),
  };
}
