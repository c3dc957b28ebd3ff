// What downloads that stop reading cost the service: one account opens many
// downloads of one large file from one address, reads the first bytes of
// each and then nothing; prints the service's RSS growth against the files' sum.
// Usage: node bench/server/stalled-downloads.mjs [downloads] [file MB]   (QV_SERVER_BIN picks the binary)
import { connect } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';
import { serviceWithFile } from './fileToDownload.mjs';

const DOWNLOADS = Number(process.argv[2] ?? 60);
const FILE_MB = Number(process.argv[3] ?? 25);

function stalledDownload(server, path) {
  return new Promise((ok, fail) => {
    const socket = connect(server.port, '127.0.0.1', () =>
      socket.write(`GET ${path} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n`),
    );
    let got = 0;
    socket.on('data', (chunk) => {
      got += chunk.length;
      if (got < 64 * 1024) return;
      socket.pause();
      ok(socket);
    });
    socket.on('error', fail);
  });
}

const { server, path } = await serviceWithFile(FILE_MB);
try {
  await sleep(500);
  const rss0 = server.rssMb();
  const sockets = [];
  for (let i = 0; i < DOWNLOADS; i++) sockets.push(await stalledDownload(server, path));
  await sleep(1000);
  const grown = server.rssMb() - rss0;
  console.log(
    `${DOWNLOADS} stalled downloads of a ${FILE_MB} MB file (sum ${DOWNLOADS * FILE_MB} MB): ` +
      `RSS +${grown.toFixed(1)} MB, ${((grown * 1024) / DOWNLOADS).toFixed(0)} KB a download`,
  );
  for (const s of sockets) s.destroy();
} finally {
  await server.stop();
}
