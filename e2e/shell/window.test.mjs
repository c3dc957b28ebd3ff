// The desktop window under the test display: its frame, its page, its bridge.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  fixtureBinary,
  geometry,
  makeHome,
  screenshot,
  shellBinary,
  sleep,
  startShell,
  waitFor,
  x11,
} from './shell.mjs';
import { VERSION } from '../lib/server.mjs';

/** What the test page reported so far, by name: it opens https://report.test/<name>?<value> for each. */
const pageReports = (home) =>
  Object.fromEntries(
    home
      .opened()
      .filter((url) => url.startsWith('https://report.test/'))
      .map((url) => {
        const u = new URL(url);
        return [u.pathname.slice(1), decodeURIComponent(u.search.slice(1))];
      }),
  );

test('the window has its title, size and minimum size and shows the client', async () => {
  const home = makeHome();
  const shell = await startShell(shellBinary, home);
  try {
    // Right after the window maps, before the page has painted: the page's dark background, not a light one.
    const first = screenshot(shell.window, 'shell-first-paint.png');
    assert.ok(first.mean < 0.3, `the window starts light (mean brightness ${first.mean})`);

    assert.equal(
      x11('xprop', '-id', shell.window, '_NET_WM_NAME').trim(),
      '_NET_WM_NAME(UTF8_STRING) = "Quorvel \u00b7 A Halvenor Product"',
    );
    assert.deepEqual(geometry(shell.window), { width: 1280, height: 860 });
    assert.match(x11('xprop', '-id', shell.window, 'WM_NORMAL_HINTS'), /minimum size: 360 by 560/);
    assert.match(x11('xprop', '-id', shell.window, '_NET_WM_ICON'), /Icon \(32 x 32\)/);

    const shot = await waitFor(
      () => {
        const taken = screenshot(shell.window, 'shell-signin.png');
        return taken.spread > 0.05 && taken;
      },
      { what: 'the page to paint' },
    );
    assert.ok(shot.spread > 0.05);

    x11('xdotool', 'windowsize', shell.window, '200', '200');
    await waitFor(() => geometry(shell.window).width === 360, { what: 'the minimum width' });
    assert.deepEqual(geometry(shell.window), { width: 360, height: 560 });
  } finally {
    assert.deepEqual(await shell.stop(), { code: 0, signal: null });
    home.remove();
  }
});

test('the bridge answers keyed calls only, a thousand channel calls in a row exactly, links open outside exactly once, and only a file the page made is saved', async () => {
  const home = makeHome();
  const downloads = join(home.dir, 'Downloads');
  mkdirSync(downloads);
  home.env.XDG_DOWNLOAD_DIR = downloads;
  const reports = () => pageReports(home);

  const first = await startShell(fixtureBinary, home);
  try {
    // A thousand keyless and a thousand keyed calls in a row over the message channel take a while under load.
    await first.whileRunning(waitFor(() => reports().done, { timeout: 120_000, what: 'the test page to report' }));
    const seen = reports();
    assert.equal(seen.platform, 'linux');
    assert.match(seen.nokey, /^error:refused: missing or wrong bridge key/);
    assert.equal(seen.wrongkey, 'error');
    assert.equal(seen.version, `ok:${VERSION}`);
    assert.match(seen.file, /^refused:not allowed to open url file:\/\/\/etc\/passwd/);
    assert.match(seen.with, /^refused:/);
    assert.equal(seen.toolarge, 'refused:refused: the call is too large');
    assert.equal(seen.channelnokey, 'refused');
    assert.equal(seen.channelmalformed, Array(6).fill('refused').join(','));
    assert.equal(seen.channel, `ok:${VERSION}`);
    assert.equal(seen.floodkeyless, '1000/1000');
    assert.equal(seen.floodkeyed, '1000/1000');
    assert.equal(seen.stored, 'none');
    assert.equal(seen.popup, 'refused');
    assert.equal(seen.stayed, 'quorvel://localhost');
    assert.equal(seen.capture, 'function');
    await waitFor(() => readdirSync(downloads).length > 0, { what: 'the page-made file' });
    await sleep(1500);
    assert.deepEqual(readdirSync(downloads), ['made.csv']);
    assert.equal(readFileSync(join(downloads, 'made.csv'), 'utf8'), 'made,here');

    x11('xdotool', 'mousemove', '--window', first.window, '100', '100', 'click', '1');
    await waitFor(() => home.opened().includes('https://example.test/clicked'), { what: 'the clicked link' });
    await sleep(1500);
    assert.equal(home.opened().filter((url) => url === 'https://example.test/clicked').length, 1);
    assert.deepEqual(
      home.opened().filter((url) => !url.startsWith('https://report.test/')),
      ['https://example.test/clicked'],
    );
  } finally {
    assert.deepEqual(await first.stop(), { code: 0, signal: null });
  }

  // Web storage written in the first run is there in the next.
  assert.ok(existsSync(join(home.env.XDG_DATA_HOME, 'quorvel')));
  const before = home.opened().length;
  const second = await startShell(fixtureBinary, home);
  try {
    await waitFor(() => home.opened().length > before && reports().stored !== 'none', { what: 'the second run' });
    assert.equal(reports().stored, 'first-run');
  } finally {
    await second.stop();
    home.remove();
  }
});

test('on a machine whose locale is C, the page gets the language en-US and money reads $20,000', async () => {
  const home = makeHome();
  // A bare root shell's locale; the other variables empty, as if unset.
  Object.assign(home.env, { LANG: 'C.UTF-8', LC_ALL: '', LC_CTYPE: '', LC_MESSAGES: '', LANGUAGE: '' });
  home.env.XDG_DOWNLOAD_DIR = home.dir;
  const reports = () => pageReports(home);
  const shell = await startShell(fixtureBinary, home);
  try {
    await shell.whileRunning(waitFor(() => reports().money, { what: 'the test page to report' }));
    const { language, intl, money } = reports();
    assert.deepEqual({ language, intl, money }, { language: 'en-US', intl: 'en-US', money: '$20,000' });
  } finally {
    assert.deepEqual(await shell.stop(), { code: 0, signal: null });
    home.remove();
  }
});

test('without a display the shell ends with 101 and says why', () => {
  const env = { ...process.env, DISPLAY: ':65000' };
  delete env.WAYLAND_DISPLAY;
  const run = spawnSync(shellBinary, [], { env, encoding: 'utf8', timeout: 20000 });
  assert.equal(run.status, 101);
  assert.match(run.stderr, /^error while running Quorvel: cannot open display :65000$/m);
});
