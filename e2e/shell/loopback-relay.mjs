// Runs inside a private network namespace: the service address built into the client leads to a
// Unix socket outside it, so the window's service can be stopped, started and moved at will.
// Usage: node loopback-relay.mjs SOCKET PORT PROGRAM; prints "pid N" once PROGRAM runs.
import net from 'node:net';
import { spawn } from 'node:child_process';

const [socketPath, port, program] = process.argv.slice(2);

const relay = net.createServer((client) => {
  const upstream = net.connect(socketPath);
  const drop = () => {
    client.destroy();
    upstream.destroy();
  };
  for (const end of [client, upstream]) end.on('error', drop).on('close', drop);
  client.pipe(upstream).pipe(client);
});

relay.listen(Number(port), '127.0.0.1', () => {
  const child = spawn(program, [], { stdio: ['ignore', 'ignore', 'inherit'] });
  process.stdout.write(`pid ${child.pid}\n`);
  process.on('SIGTERM', () => child.kill('SIGTERM'));
  child.on('exit', (code, signal) => process.exit(code ?? (signal ? 128 : 1)));
});
