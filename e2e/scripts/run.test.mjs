// scripts/run in a copy of the tree whose setup and build do nothing and
// whose window is a stand-in: a busy port is refused before anything starts,
// the chosen port reaches both the service and the window's build, and the
// window goes when the service stops or on Ctrl+C. Then scripts/run and
// scripts/test with stand-ins for the build tools: the test run leaves the
// window built for the port scripts/run last used.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { repoRoot, serverBin } from '../lib/server.mjs';

function makeTree() {
  const dir = mkdtempSync(join(tmpdir(), 'qv-run-'));
  for (const sub of ['scripts', 'build/server', 'build/src', 'client']) mkdirSync(join(dir, sub), { recursive: true });
  copyFileSync(join(repoRoot, 'scripts/run'), join(dir, 'scripts/run'));
  const script = (path, body) => writeFileSync(join(dir, path), `#!/usr/bin/env bash\n${body}\n`, { mode: 0o755 });
  script('scripts/setup', 'exit 0');
  script('scripts/build', 'echo "$QV_SERVICE_URL" > built-for');
  // The stand-in says it is open only once it would notice being closed.
  script(
    'build/src/quorvel',
    "trap 'touch window-closed; exit 0' TERM\ntouch window-open\nwhile :; do sleep 0.1; done",
  );
  symlinkSync(serverBin, join(dir, 'build/server/quorvel-server'));
  symlinkSync(join(repoRoot, 'client/dist'), join(dir, 'client/dist'));
  return dir;
}

function run(dir, args = [], env = {}, script = 'scripts/run') {
  const child = spawn(join(dir, script), args, {
    env: { ...process.env, DISPLAY: ':77', QV_PORT: '', ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let out = '';
  child.stdout.on('data', (b) => (out += b));
  child.stderr.on('data', (b) => (out += b));
  const ended = new Promise((ok) => child.on('exit', (code, signal) => ok({ code, signal })));
  const output = () => out;
  const until = async (text, ms = 15000) => {
    for (const stop = Date.now() + ms; Date.now() < stop; await sleep(50)) if (out.includes(text)) return;
    throw new Error(`no "${text}" in:\n${out}`);
  };
  return { child, ended, output, until };
}

async function windowOpened(dir) {
  for (const stop = Date.now() + 15000; Date.now() < stop; await sleep(50))
    if (existsSync(join(dir, 'window-open'))) return;
  throw new Error('the stand-in window never opened');
}

async function freePort() {
  const srv = createServer().listen(0, '127.0.0.1');
  await new Promise((ok) => srv.once('listening', ok));
  const { port } = srv.address();
  await new Promise((ok) => srv.close(ok));
  return port;
}

function childPid(parent, name) {
  const kids = readFileSync(`/proc/${parent}/task/${parent}/children`, 'utf8').trim().split(/\s+/);
  return Number(kids.find((pid) => readFileSync(`/proc/${pid}/comm`, 'utf8').trim() === name));
}

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

test('a busy port is refused at once with a way to choose another, from --port and from QV_PORT', async () => {
  const dir = makeTree();
  const other = createServer().listen(0, '127.0.0.1');
  await new Promise((ok) => other.once('listening', ok));
  const { port } = other.address();
  try {
    for (const [args, env] of [
      [['--port', String(port)], {}],
      [[], { QV_PORT: String(port) }],
    ]) {
      const r = run(dir, args, env);
      assert.deepEqual(await r.ended, { code: 1, signal: null });
      assert.match(r.output(), new RegExp(`Port ${port} on 127\\.0\\.0\\.1 is already in use`));
      assert.match(r.output(), /scripts\/run --port \d+ +\(or QV_PORT=\d+ scripts\/run\)/);
      assert.doesNotMatch(r.output(), /Open http/);
      assert.equal(existsSync(join(dir, 'built-for')), false, 'nothing was built');
    }
  } finally {
    other.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

test('the chosen port reaches the service and the window; when the service stops the window goes too', async () => {
  const dir = makeTree();
  const port = await freePort();
  try {
    const r = run(dir, ['--port', String(port)]);
    await r.until(`Open http://127.0.0.1:${port}/`);
    assert.equal(readFileSync(join(dir, 'built-for'), 'utf8').trim(), `http://127.0.0.1:${port}`);
    assert.equal((await fetch(`http://127.0.0.1:${port}/api/me`)).status, 401);
    await r.until('Opening the desktop window.');
    await windowOpened(dir);

    process.kill(childPid(r.child.pid, 'quorvel-server'), 'SIGTERM');
    assert.deepEqual(await r.ended, { code: 0, signal: null });
    assert.match(r.output(), /quorvel-server stopped \(exit status 0\), so the window is closed too\./);
    assert.ok(existsSync(join(dir, 'window-closed')));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('Ctrl+C stops the service and the window', async () => {
  const dir = makeTree();
  const port = await freePort();
  try {
    const r = run(dir, [], { QV_PORT: String(port) });
    await r.until('Opening the desktop window.');
    await windowOpened(dir);
    const server = childPid(r.child.pid, 'quorvel-server');
    r.child.kill('SIGINT');
    assert.equal((await r.ended).code, 130);
    assert.ok(existsSync(join(dir, 'window-closed')));
    assert.equal(alive(server), false);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

/**
 * A tree with the real scripts/run, scripts/build and scripts/test, whose build tools (npm, npx,
 * cmake, ctest) are stand-ins that log each call, with the service address it was made with,
 * to `calls`.
 */
function makeScriptsTree() {
  const dir = makeTree();
  for (const name of ['build', 'test']) copyFileSync(join(repoRoot, `scripts/${name}`), join(dir, `scripts/${name}`));
  const tools = join(dir, 'tools-bin');
  mkdirSync(tools);
  for (const tool of ['npm', 'npx', 'cmake', 'ctest'])
    writeFileSync(join(tools, tool), `#!/usr/bin/env bash\necho "${tool} $* @\${QV_SERVICE_URL:-}" >> "$CALLS"\n`, {
      mode: 0o755,
    });
  const calls = join(dir, 'calls');
  const env = { PATH: `${tools}:${process.env.PATH}`, CALLS: calls };
  const logged = () => readFileSync(calls, 'utf8').trim().split('\n');
  const clear = () => writeFileSync(calls, '');
  return { dir, env, logged, clear };
}

test('scripts/test leaves the window built for the port scripts/run last used, and build/ as scripts/run made it', async () => {
  const { dir, env, logged, clear } = makeScriptsTree();
  const port = await freePort();
  const address = `http://127.0.0.1:${port}`;
  try {
    const r = run(dir, ['--port', String(port)], env);
    await r.until(`Open http://127.0.0.1:${port}/`);
    r.child.kill('SIGINT');
    await r.ended;
    const byRun = logged();
    clear();
    const t = run(dir, [], env, 'scripts/test');
    assert.deepEqual(await t.ended, { code: 0, signal: null }, t.output());
    const byTest = logged();

    const clientBuilds = (calls) => calls.filter((call) => call.startsWith('npm run --silent build '));
    const configures = (calls) => calls.filter((call) => / -B build /.test(call));
    const builds = (calls) => calls.filter((call) => call.startsWith('cmake --build build '));
    // Both client builds carry the address; build/ is configured alike, with the service's tests in it.
    for (const calls of [byRun, byTest]) {
      assert.deepEqual(
        clientBuilds(calls).map((call) => call.split('@')[1]),
        [address],
      );
      assert.equal(configures(calls).length, 1);
      assert.match(configures(calls)[0], /-DQV_PARTS=tools;manifest;server;src /);
    }
    assert.equal(configures(byTest)[0].split('@')[0], configures(byRun)[0].split('@')[0]);
    // scripts/run builds only what it runs; the test run builds the service only with sanitizers.
    assert.equal(builds(byRun).length, 1);
    assert.match(builds(byRun)[0], /^cmake --build build -j\d+ --target quorvel-server quorvel @/);
    assert.ok(builds(byTest).length > 0);
    for (const call of builds(byTest)) assert.doesNotMatch(call, /quorvel-server|--build build -j\d+ @/);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
