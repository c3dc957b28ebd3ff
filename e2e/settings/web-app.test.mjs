// The client as an installable web app served by our service: the manifest passes
// Chromium's installability check, and after one visit the page and the event
// open with the service stopped, from the worker's cache and the offline copy,
// at the root and at an address some folders deep.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { offlineCopySaved, useToken } from '../lib/browser.mjs';
import { clientDir, VERSION } from '../lib/server.mjs';
import { startEventInBrowser } from './eventInBrowser.mjs';

/** Width and height from a PNG's header. */
function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG');
  return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

/** Every URL the worker's caches hold, by cache name. */
function cachedUrls(page) {
  return page.evaluate(async () => {
    const all = {};
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      all[name] = (await cache.keys()).map((r) => new URL(r.url).pathname);
    }
    return all;
  });
}

test('installable, and the page and the event open offline after one visit; service requests are never cached', async (t) => {
  const { server, lead, eventId, browser } = await startEventInBrowser(t, {
    email: 'wren@example.org',
    name: 'Wren Lead',
    title: 'Lighthouse Run',
    task: 'Map the route',
  });
  const { page } = browser;
  await useToken(page, `${server.url}/#/e/${eventId}/tasks`, lead);
  await page.getByText('Map the route').waitFor();
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => undefined));
  // Installed, the worker holds every built script and style sheet, pages not yet opened included.
  const built = readdirSync(resolve(clientDir, 'assets'))
    .filter((name) => /\.(js|css)$/.test(name))
    .map((name) => `/assets/${name}`);
  const installed = Object.values(await cachedUrls(page)).flat();
  assert.deepEqual(
    built.filter((path) => !installed.includes(path)),
    [],
  );

  const cdp = await page.context().newCDPSession(page);
  assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
  const manifest = JSON.parse((await cdp.send('Page.getAppManifest')).data);
  assert.deepEqual([manifest.name, manifest.start_url, manifest.display], ['Quorvel by Halvenor', '/', 'standalone']);
  for (const icon of manifest.icons) {
    const res = await fetch(new URL(icon.src, server.url));
    assert.equal(res.status, 200, icon.src);
    assert.equal(res.headers.get('content-type'), icon.type, icon.src);
    const bytes = Buffer.from(await res.arrayBuffer());
    if (icon.type === 'image/png') assert.equal(pngSize(bytes), icon.sizes, icon.src);
  }

  // A page loaded while the worker was still starting may stay outside its control; once it is
  // active, every page load goes through it, and the built files get stored.
  await page.reload();
  await page.getByText('Map the route').waitFor();
  assert.ok(await page.evaluate(() => !!navigator.serviceWorker.controller));
  await offlineCopySaved(page, eventId);
  const cached = await cachedUrls(page);
  assert.deepEqual(Object.keys(cached), [`quorvel-v${VERSION}`]);
  const urls = Object.values(cached).flat();
  for (const path of ['/', '/index.html', '/quorvel-mark.svg', '/hv-mark.svg', '/manifest.webmanifest'])
    assert.ok(urls.includes(path), `${path} is stored`);
  assert.ok(
    urls.some((u) => u.startsWith('/assets/')),
    'the built files are stored',
  );

  // The page at an address some folders deep finds its built files at the root.
  const deep = `${server.url}/some/deeper/path`;
  await page.goto(`${deep}#/e/${eventId}/tasks`);
  await page.getByText('Map the route').waitFor();
  // The page shell preloads the small scripts its main script imports first.
  const pageShell = await (await fetch(deep)).text();
  const main = /<script type="module"[^>]* src="([^"]+)"/.exec(pageShell)[1];
  const preloads = [...pageShell.matchAll(/<link rel="modulepreload"[^>]* href="([^"]+)"/g)].map((m) => m[1]);
  const mainScript = await (await fetch(new URL(main, server.url))).text();
  const imported = [...mainScript.matchAll(/\bimport\s*(?:\{[^}]*\}\s*from\s*)?"\.\/([^"]+)"/g)].map(
    (m) => `/assets/${m[1]}`,
  );
  assert.ok(main.startsWith('/assets/'), main);
  assert.ok(imported.length > 0, 'the main script imports a script of its own');
  assert.deepEqual(preloads.toSorted(), imported.toSorted());

  await server.stop();
  for (const address of [`${server.url}/`, deep]) {
    await page.goto(address);
    await page.reload();
    await page
      .getByRole('link', { name: /Lighthouse Run/ })
      .first()
      .waitFor();
  }
  await page.goto(`${server.url}/#/e/${eventId}/tasks`);
  await page.getByText('Map the route').waitFor();
  await page.locator('.conn', { hasText: '⚠ Offline · showing saved copy' }).waitFor();

  const after = Object.values(await cachedUrls(page)).flat();
  assert.deepEqual(
    after.filter((u) => u.startsWith('/api/')),
    [],
  );
});
