// Starting the desktop shell under the test display and looking at its window.
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import net from 'node:net';
import {
  chmodSync,
  copyFileSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  writeFileSync,
  existsSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(fileURLToPath(new URL('../..', import.meta.url)));
export const shellBinary = resolve(root, process.env.QV_SHELL_BIN ?? 'build/src/quorvel');
export const fixtureBinary = resolve(root, process.env.QV_SHELL_FIXTURE_BIN ?? 'build/src/quorvel-fixture');
export const artifacts = join(root, 'e2e/artifacts');

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

export async function waitFor(probe, { timeout = 20000, interval = 200, what = 'condition' } = {}) {
  const until = Date.now() + timeout;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await sleep(interval);
  }
}

export function x11(command, ...args) {
  return execFileSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
}

/**
 * A fresh home for one test: its own web storage ($XDG_DATA_HOME/quorvel) and
 * a fake system handler for web, mail and phone addresses that logs each
 * address it is given, registered through a temporary XDG mime-apps file.
 */
export function makeHome() {
  const dir = mkdtempSync(join(tmpdir(), 'quorvel-shell-'));
  const data = join(dir, 'data');
  const config = join(dir, 'config');
  const log = join(dir, 'opened.log');
  mkdirSync(join(data, 'applications'), { recursive: true });
  mkdirSync(config, { recursive: true });
  const handler = join(dir, 'fake-handler.sh');
  writeFileSync(handler, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(handler, 0o755);
  const schemes = ['http', 'https', 'mailto', 'tel'].map((s) => `x-scheme-handler/${s}`);
  writeFileSync(
    join(data, 'applications', 'quorvel-fake-handler.desktop'),
    `[Desktop Entry]\nType=Application\nName=Fake handler\nExec=${handler} %u\nNoDisplay=true\nMimeType=${schemes.join(';')};\n`,
  );
  writeFileSync(
    join(config, 'mimeapps.list'),
    `[Default Applications]\n${schemes.map((s) => `${s}=quorvel-fake-handler.desktop`).join('\n')}\n`,
  );
  return {
    dir,
    env: { XDG_DATA_HOME: data, XDG_CONFIG_HOME: config, XDG_CACHE_HOME: join(dir, 'cache') },
    opened: () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean) : []),
    // The web view's helper processes may still be writing caches after the
    // window closed; a temporary folder left behind is no test failure.
    remove: () => {
      try {
        rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
      } catch {
        // left for the system's temporary-file cleanup
      }
    },
  };
}

/**
 * Waits until the window's web storage in `home` holds its saved copy of the event. The page
 * writes it a moment after the event's state arrives; its key is stored as UTF-16 text.
 */
export async function windowCopySaved(home, eventId) {
  const folder = join(home.dir, 'data', 'quorvel');
  const key = Buffer.from(`ev:${eventId}`, 'utf16le').toString('hex').toUpperCase();
  const query =
    'SELECT count(*) FROM Records r JOIN ObjectStoreInfo o ON o.id = r.objectStoreID ' +
    `WHERE o.name = 'events' AND instr(hex(r.key), '${key}') > 0`;
  const holdsCopy = (file) => {
    const run = spawnSync('sqlite3', [join(folder, file), query], { encoding: 'utf8' });
    return run.status === 0 && Number(run.stdout) > 0;
  };
  await waitFor(
    () =>
      existsSync(folder) &&
      readdirSync(folder, { recursive: true })
        .filter((file) => file.endsWith('IndexedDB.sqlite3'))
        .some(holdsCopy),
    { what: `the window's saved copy of ${eventId}` },
  );
}

/**
 * A display of this test's own, so no other test's window takes its pointer or keyboard.
 * The number is picked here, not by Xvfb's -displayfd: servers that search for a free number at
 * the same moment unlink each other's socket file, leaving only the abstract socket, which a
 * window in a network namespace of its own cannot reach.
 */
export async function startPrivateDisplay() {
  for (let attempt = 1; ; attempt++) {
    const number = 200 + Math.floor(Math.random() * 30000);
    const server = spawn('Xvfb', [`:${number}`, '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
      stdio: 'ignore',
    });
    const ended = new Promise((done) => server.once('exit', () => done(true)));
    const socketFile = `/tmp/.X11-unix/X${number}`;
    // The lock file names the server holding the number: a display another test already
    // runs there answers too, so only ours counts.
    const ours = () => {
      try {
        return Number(readFileSync(`/tmp/.X${number}-lock`, 'utf8').trim()) === server.pid;
      } catch {
        return false;
      }
    };
    const ready = () =>
      ours() &&
      existsSync(socketFile) &&
      spawnSync('xdpyinfo', ['-display', `:${number}`], { stdio: 'ignore' }).status === 0;
    const until = Date.now() + 15000;
    while (!ready() && Date.now() < until) {
      if (await Promise.race([ended, sleep(50)])) break;
    }
    if (server.exitCode === null && ready()) {
      return { display: `:${number}`, stop: () => server.kill('SIGTERM') };
    }
    server.kill('SIGKILL');
    if (attempt === 5) throw new Error('Xvfb did not start on any of five display numbers');
  }
}

/** The port of the service address built into the client: scripts/build keeps it in build/service-url. */
const builtInServicePort = new URL(process.env.QV_SERVICE_URL ?? keptServiceAddress() ?? 'http://127.0.0.1:8787').port;

function keptServiceAddress() {
  const kept = join(root, 'build/service-url');
  return existsSync(kept) ? readFileSync(kept, 'utf8').trim() : undefined;
}

/**
 * Starts a shell binary; resolves once its window is visible. With `serviceSocket`, the shell runs
 * in a network namespace of its own where 127.0.0.1 port `servicePort` (the built-in service
 * address's by default) leads to that Unix socket. That loopback alone makes the web view report
 * being offline; `online` adds a default route over it, so the web view reports being online.
 */
export async function startShell(binary, home, { serviceSocket, servicePort = builtInServicePort, online } = {}) {
  const env = { ...process.env, ...home.env };
  delete env.WAYLAND_DISPLAY;
  const relay = fileURLToPath(new URL('loopback-relay.mjs', import.meta.url));
  const child = serviceSocket
    ? spawn(
        'unshare',
        [
          '--net',
          'sh',
          '-c',
          `ip link set lo up${online ? ' && ip route add default dev lo' : ''} && exec "$@"`,
          'sh',
          process.execPath,
          relay,
          serviceSocket,
          servicePort,
          binary,
        ],
        { env, stdio: ['ignore', 'pipe', 'pipe'] },
      )
    : spawn(binary, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => {
    stderr += chunk;
  });
  const exited = new Promise((done) => child.on('exit', (code, signal) => done({ code, signal })));
  const shellPid = serviceSocket
    ? await new Promise((done, fail) => {
        let out = '';
        child.stdout.on('data', (chunk) => {
          out += chunk;
          const found = /pid (\d+)/.exec(out);
          if (found) done(found[1]);
        });
        child.once('exit', (code) => fail(new Error(`shell ended early (${code}): ${stderr}`)));
      })
    : String(child.pid);
  const window = await waitFor(
    () => {
      if (child.exitCode !== null) throw new Error(`shell ended early (${child.exitCode}): ${stderr}`);
      try {
        return x11('xdotool', 'search', '--onlyvisible', '--pid', shellPid, '--name', 'Halvenor').split('\n')[0];
      } catch {
        return undefined;
      }
    },
    { what: 'the shell window' },
  );
  return {
    window,
    exited,
    stderr: () => stderr,
    /** Waits for `promise`, failing at once if the window ends first (it crashed). */
    whileRunning(promise) {
      const ended = exited.then(({ code, signal }) => {
        throw new Error(`the window ended early (${signal ?? `exit ${code}`}): ${stderr}`);
      });
      return Promise.race([promise, ended]);
    },
    async stop() {
      if (child.exitCode === null) child.kill('SIGTERM');
      return exited;
    },
  };
}

export function geometry(window) {
  const info = x11('xwininfo', '-id', window);
  return { width: Number(/Width: (\d+)/.exec(info)[1]), height: Number(/Height: (\d+)/.exec(info)[1]) };
}

/** Saves the window's picture; `spread` is the standard deviation of its pixels (0 for a blank window), `mean` their brightness from 0 to 1. */
export function screenshot(window, file) {
  mkdirSync(artifacts, { recursive: true });
  const path = join(artifacts, file);
  x11('import', '-window', window, path);
  const [spread, mean] = x11('convert', path, '-format', '%[fx:standard_deviation] %[fx:mean]', 'info:')
    .split(' ')
    .map(Number);
  return { path, spread, mean };
}

/** A Unix socket that leads to wherever the service listens now (nowhere while it is stopped). */
export function serviceRelay(path, server) {
  const relay = net.createServer((client) => {
    const upstream = net.connect(server.port, '127.0.0.1');
    const drop = () => {
      client.destroy();
      upstream.destroy();
    };
    for (const end of [client, upstream]) end.on('error', drop).on('close', drop);
    client.pipe(upstream).pipe(client);
  });
  relay.listen(path);
  return relay;
}

/** The centre of what the locator finds, in page pixels. */
export async function centreOf(locator) {
  const box = await locator.first().boundingBox();
  return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
}

/** More pixels than a blinking caret changes: a picture that differs by more shows something else. */
const CHANGED_PIXELS = 400;
/** A page that never holds still (an animation) is taken as settled after this long. */
const SETTLE_LIMIT_MS = 10_000;

function pixelsApart(a, b) {
  const run = spawnSync('compare', ['-metric', 'AE', a, b, 'null:'], { encoding: 'utf8' });
  return Number.parseFloat(run.stderr) || 0;
}

/**
 * Waits until the window's picture differs from the picture `before` (a path; at start '', when
 * only a painted page counts) and then holds still; answers the settled picture's path.
 */
export async function changedAndSettled(window, before, name) {
  let probes = 0;
  const probe = () => screenshot(window, name.replace(/\.png$/, `.probe${probes++ % 2}.png`));
  const differs = (a, b) => pixelsApart(a, b) > CHANGED_PIXELS;
  let last = await waitFor(
    () => {
      const now = probe();
      return (before ? differs(now.path, before) : now.spread > 0.05) && now;
    },
    { what: `the window to change (${name})`, interval: 300 },
  );
  const until = Date.now() + SETTLE_LIMIT_MS;
  for (let still = 0; still < 2 && Date.now() < until;) {
    await sleep(700);
    const now = probe();
    still = differs(now.path, last.path) ? 0 : still + 1;
    last = now;
  }
  const settled = join(artifacts, name);
  copyFileSync(last.path, settled);
  return settled;
}

/** The colour of one pixel of a picture, as [r, g, b]. */
function pixelAt(path, { x, y }) {
  const line = x11('convert', path, '-crop', `1x1+${x}+${y}`, '-depth', '8', 'txt:-').split('\n')[1];
  return /\((\d+),(\d+),(\d+)/.exec(line).slice(1, 4).map(Number);
}

/** A picture of the twin's page, saved as `name`, and the colour at each of `points` in it. */
export async function marksOf(page, points, name) {
  const path = join(artifacts, name);
  await page.screenshot({ path });
  return points.map((point) => ({ point, rgb: pixelAt(path, point) }));
}

/**
 * Waits until the window shows the colour of every mark (read off the twin's picture of the same
 * state) and answers the picture's path. A window that has had no input since its page changed
 * may still show the older picture, so the window is mapped anew (and focused again) before each
 * look: only then does its picture tell what the page holds.
 */
export async function showsMarks(window, marks, name) {
  const near = (a, b) => a.every((channel, i) => Math.abs(channel - b[i]) <= 12);
  return waitFor(
    () => {
      for (const step of ['windowunmap', 'windowmap', 'windowfocus']) x11('xdotool', step, '--sync', window);
      const { path } = screenshot(window, name);
      return marks.every(({ point, rgb }) => near(pixelAt(path, point), rgb)) && path;
    },
    { what: `the window to show ${name}`, timeout: 30_000, interval: 500 },
  );
}
