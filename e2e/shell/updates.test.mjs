// The update check in the desktop window: the account page's "Updates" panel
// on a test page, against a feed the test serves on the window's own loopback.
// A newer version shows the notice with its notes as text and its https
// download opens through the open-URL command; an http address is never
// opened; a feed that fails both ways reads "Could not check …".
import { test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { changedAndSettled, makeHome, startPrivateDisplay, startShell, waitFor, x11 } from './shell.mjs';
import { TEST_FEED_PORT } from './updates-page/feed.mjs';
import { VERSION } from '../lib/server.mjs';
import { fileURLToPath } from 'node:url';
import { join, resolve } from 'node:path';

const root = resolve(fileURLToPath(new URL('../..', import.meta.url)));
const pageBinary = resolve(root, process.env.QV_UPDATES_SHELL_BIN ?? 'build/src/quorvel-updates-fixture');

// Two releases after the one built (VERSION): the next minor version and a patch of it.
const [major, minor] = VERSION.split('.').map(Number);
const NEWER = `${major}.${minor + 1}.0`;
const NEWER_PATCH = `${major}.${minor + 1}.1`;
const DOWNLOAD = `https://downloads.example.test/quorvel-${NEWER}.tar`;
const NOTES = '<b>Faster</b> sync <img src=x>\nSecond line';

/** The feed, answering as the current phase says; on a Unix socket the window's loopback leads to. */
async function testFeed(socketPath) {
  const feed = { phase: 'newer', asked: [] };
  const server = http.createServer((req, res) => {
    feed.asked.push(req.url);
    const send = (status, body) =>
      res
        .writeHead(status, { 'access-control-allow-origin': '*', 'content-type': 'application/json' })
        .end(body === undefined ? undefined : JSON.stringify(body));
    if (feed.phase === 'down') return send(500, { error: 'down' });
    if (!req.url.startsWith('/feed/quorvel/update?')) return send(404);
    if (feed.phase === 'newer') return send(200, { version: NEWER, notes: NOTES, url: DOWNLOAD });
    return send(200, {
      version: NEWER_PATCH,
      notes: 'Plain',
      url: `http://downloads.example.test/quorvel-${NEWER_PATCH}.tar`,
    });
  });
  await new Promise((done) => server.listen(socketPath, done));
  feed.close = () => new Promise((done) => server.close(done));
  return feed;
}

test('the update notice in the window: notes as text, https download through the open-URL command, http refused, a dead feed says so', async () => {
  const display = await startPrivateDisplay();
  process.env.DISPLAY = display.display;
  const home = makeHome();
  const feed = await testFeed(join(home.dir, 'feed.sock'));
  let shell;
  // Reports of the page, newest last: name → every value reported under it.
  const reports = () => {
    const seen = {};
    for (const url of home.opened().filter((u) => u.startsWith('https://report.test/'))) {
      const u = new URL(url);
      (seen[u.pathname.slice(1)] ??= []).push(decodeURIComponent(u.search.slice(1)));
    }
    return seen;
  };
  const latest = (name, count) =>
    waitFor(() => (reports()[name]?.length ?? 0) >= count && reports()[name][count - 1], {
      what: `report ${name} #${count}`,
    });
  try {
    shell = await startShell(pageBinary, home, {
      serviceSocket: join(home.dir, 'feed.sock'),
      servicePort: TEST_FEED_PORT,
      online: true,
    });
    x11('xdotool', 'windowfocus', '--sync', shell.window);
    const click = (at) => {
      const [x, y] = at.split(',');
      x11('xdotool', 'mousemove', '--window', shell.window, x, y, 'click', '1');
    };
    const checkButton = await latest('card', 1);
    // Every button of the panel and the notice is drawn semi-bold at 13.5 px.
    const buttonType = '600 13.5px/16.2px';
    assert.equal(await latest('cardtype', 1), buttonType);
    assert.equal(await latest('status', 1), `Quorvel ${VERSION}. Updates are checked once a day.`);
    assert.equal(await latest('httpopen', 1), 'false');

    // A newer version: the bar with the notes as letters, a download handed to the system once.
    click(checkButton);
    const bar = JSON.parse(await latest('bar', 1));
    assert.deepEqual(
      { ...bar, download: typeof bar.download },
      {
        title: `Quorvel ${NEWER} is available`,
        notes: NOTES,
        markup: 0,
        buttons: ['Download', 'Later'],
        types: [buttonType, buttonType],
        download: 'string',
      },
    );
    assert.equal(await latest('status', 2), `Quorvel ${NEWER} is available.`);
    assert.ok(feed.asked[0].startsWith(`/feed/quorvel/update?current=${VERSION}&target=linux`), feed.asked[0]);
    await changedAndSettled(shell.window, '', 'updates-1-notice.png');
    click(bar.download);
    await waitFor(() => home.opened().includes(DOWNLOAD), { what: 'the download address to open' });
    assert.equal(await latest('bar', 2), 'closed');

    // An http address: the bar offers no download, nothing but https ever reaches the system.
    feed.phase = 'http';
    click(checkButton);
    const plain = JSON.parse(await latest('bar', 3));
    assert.deepEqual(plain.buttons, ['Later']);
    assert.equal(await latest('status', 3), `Quorvel ${NEWER_PATCH} is available.`);

    // Both feed requests fail: the card says so, and never "newest version".
    feed.phase = 'down';
    click(checkButton);
    assert.equal(await latest('status', 4), 'Could not check for updates (offline?). Quorvel checks again later.');
    assert.deepEqual(
      feed.asked.slice(-2).map((path) => path.split('?')[0]),
      ['/feed/quorvel/update', '/feed/quorvel/latest.json'],
    );
    const outside = home.opened().filter((u) => !u.startsWith('https://report.test/'));
    assert.deepEqual(outside, [DOWNLOAD]);
  } finally {
    if (shell) assert.deepEqual(await shell.stop(), { code: 0, signal: null });
    await feed.close();
    display.stop();
    home.remove();
  }
});
