// Whether downloads read slowly come whole: `readers` connections each read
// one file of `MB` at `KB/s`, all at once; prints how many came whole and how long they took.
// Usage: node bench/server/slow-downloads.mjs [file MB] [KB/s] [readers]   (QV_SERVER_BIN picks the binary)
// e.g. 25 100 1 (a file at the upload limit on a poor link, about 4.5 minutes), 8 0 200 (0: as fast as it comes).
import { serviceWithFile } from './fileToDownload.mjs';
import { download, openConnection } from '../../e2e/lib/slowReader.mjs';

const FILE_MB = Number(process.argv[2] ?? 25);
const RATE_KB = Number(process.argv[3] ?? 100);
const READERS = Number(process.argv[4] ?? 1);

const { server, path } = await serviceWithFile(FILE_MB);
try {
  const rate = RATE_KB > 0 ? RATE_KB * 1000 : Infinity;
  const results = await Promise.all(
    Array.from({ length: READERS }, async () => {
      const socket = await openConnection(server);
      const got = await download(socket, path, { rate });
      socket.destroy();
      return got;
    }),
  );
  const whole = results.filter((r) => r.status === 200 && r.whole);
  const seconds = results.map((r) => r.seconds).sort((a, b) => a - b);
  const cut = results.filter((r) => !r.whole).map((r) => (r.got / 2 ** 20).toFixed(1));
  console.log(
    `${READERS} download(s) of ${FILE_MB} MiB at ${RATE_KB > 0 ? `${RATE_KB} KB/s` : 'full speed'}: ` +
      `${whole.length} whole; ${seconds[0].toFixed(0)}–${seconds.at(-1).toFixed(0)} s` +
      (cut.length ? `; cut after ${cut.slice(0, 5).join(', ')}${cut.length > 5 ? '…' : ''} MiB` : ''),
  );
} finally {
  await server.stop();
}
