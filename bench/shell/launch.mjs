// Launch to the sign-in page painted, and resident memory of the whole process
// tree after load: the desktop shell against WebKitGTK's MiniBrowser opening
// the same client served by quorvel-server. Median over 5 launches each,
// alternating, in one run. Needs a display (bench/shell/run uses Xvfb).
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../../e2e/lib/server.mjs';
import { median } from '../median.mjs';

const root = resolve(fileURLToPath(new URL('../..', import.meta.url)));
const shellBinary = resolve(root, process.env.QV_SHELL_BIN ?? 'build/src/quorvel');
const miniBrowser = process.env.QV_MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const LAUNCHES = 5;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

function windowOf(pid) {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid)], {
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'ignore'],
    })
      .split('\n')
      .filter(Boolean)[0];
  } catch {
    return undefined;
  }
}

function pixels(window) {
  try {
    return execFileSync('import', ['-window', window, '-depth', '8', 'rgb:-'], {
      maxBuffer: 64 << 20,
      stdio: ['ignore', 'pipe', 'ignore'],
    });
  } catch {
    return undefined;
  }
}

// What painting has put on the window: its most common colour (the page's
// background once painted) and how many pixels differ from it.
function pictureOf(frame) {
  const counts = new Map();
  for (let i = 0; i < frame.length; i += 3) {
    const key = (frame[i] << 16) | (frame[i + 1] << 8) | frame[i + 2];
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  let background = 0;
  let most = 0;
  for (const [colour, count] of counts) if (count > most) [background, most] = [colour, count];
  return { background, ink: frame.length / 3 - most };
}

// Pictures this close count as the same: a blinking caret or a focus ring
// is not a change of the page.
function closeEnough(a, b) {
  return a.background === b.background && b.ink > 0 && Math.abs(a.ink - b.ink) <= b.ink * 0.05;
}

function treeRssKb(pid) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      /* ended meanwhile */
    }
  }
  const tree = new Set([pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [child, parent] of parents)
      if (tree.has(parent) && !tree.has(child)) {
        tree.add(child);
        grew = true;
      }
  }
  let total = 0;
  for (const member of tree) {
    try {
      total += Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${member}/status`, 'utf8'))?.[1] ?? 0);
    } catch {
      /* ended meanwhile */
    }
  }
  return total;
}

/**
 * One launch. Without a reference frame it waits until the window's picture
 * holds still and returns that; with one, it times the launch until the
 * window shows it.
 */
async function launch(program, reference) {
  const home = mkdtempSync(join(tmpdir(), 'quorvel-bench-'));
  const env = {
    ...process.env,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_CONFIG_HOME: join(home, 'config'),
  };
  delete env.WAYLAND_DISPLAY;
  const started = performance.now();
  const child = spawn(program.command, program.args, { env, stdio: 'ignore' });
  let window;
  while (!(window = windowOf(child.pid))) await sleep(10);
  let picture;
  let previous;
  let stillSince = performance.now();
  for (;;) {
    const frame = pixels(window);
    // A window seen during start-up may be gone again: look for the current one.
    if (!frame) window = windowOf(child.pid) ?? window;
    picture = frame && pictureOf(frame);
    if (reference) {
      if (picture && closeEnough(picture, reference)) break;
    } else {
      if (!picture || !previous || !closeEnough(picture, previous)) stillSince = performance.now();
      else if (performance.now() - stillSince > 2000) break;
      previous = picture;
    }
    if (performance.now() - started > 60000) throw new Error(`${program.name} did not paint the page`);
    await sleep(reference ? 5 : 250);
  }
  const paintedMs = performance.now() - started;
  await sleep(1500);
  const rssKb = treeRssKb(child.pid);
  const exited = new Promise((done) => child.on('exit', done));
  child.kill('SIGTERM');
  await exited;
  rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  return { paintedMs, rssKb, picture };
}

const server = await startServer({ devCodes: false });
try {
  const programs = [
    { name: 'quorvel', command: shellBinary, args: [] },
    { name: 'MiniBrowser', command: miniBrowser, args: [`${server.url}/`] },
  ];
  // The settled picture of each window is what "painted" means for it.
  for (const program of programs) program.reference = (await launch(program)).picture;
  const results = new Map(programs.map((p) => [p.name, { painted: [], rss: [] }]));
  for (let round = 0; round < LAUNCHES; round++) {
    for (const program of programs) {
      const { paintedMs, rssKb } = await launch(program, program.reference);
      results.get(program.name).painted.push(paintedMs);
      results.get(program.name).rss.push(rssKb);
    }
  }
  const figures = {};
  for (const [name, { painted, rss }] of results) {
    figures[name] = { painted: median(painted), rss: median(rss) };
    console.log(
      `${name.padEnd(12)} launch to painted: median ${figures[name].painted.toFixed(0)} ms ` +
        `(${painted.map((v) => v.toFixed(0)).join(', ')}); tree RSS: median ${(figures[name].rss / 1024).toFixed(1)} MiB`,
    );
  }
  const ratio = (key) => (figures.quorvel[key] / figures.MiniBrowser[key]).toFixed(2);
  console.log(`ratio quorvel/MiniBrowser launch: ${ratio('painted')} (goal <= 1.20)`);
  console.log(`ratio quorvel/MiniBrowser memory: ${ratio('rss')} (goal <= 1.20)`);
} finally {
  await server.stop();
}
