// Page areas load on first use: a deep link opens each one, the home fetches every area in the
// background so that later pages draw without "Loading…", and the worker stores every area at
// install, so a page never opened online still opens offline, without first calling the event
// not saved while the device's copy is still being read.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { offlineCopySaved, useToken } from '../lib/browser.mjs';
import { clientDir, repoRoot } from '../lib/server.mjs';
import { startEventInBrowser } from '../settings/eventInBrowser.mjs';

/** A page of each area by its key, and its heading. */
const AREA_PAGES = [
  ['myday', 'dashboard', /^Good (Morning|Afternoon|Evening)/],
  ['tasks', 'tasks', 'Tasks'],
  ['schedule', 'schedule', 'Schedule'],
  ['chat', 'comms', 'Chat'],
  ['people', 'people', 'People'],
  ['budget', 'resources', 'Budget'],
  ['reports', 'insight', 'Reports'],
  ['settings', 'account', 'Settings'],
];

test('the table names a page of every area', () => {
  const areas = readdirSync(resolve(repoRoot, 'client/pages'), { withFileTypes: true }).filter((e) => e.isDirectory());
  assert.deepEqual(AREA_PAGES.map(([, area]) => area).sort(), areas.map((e) => e.name).sort());
});

/** The built chunk of each page area. */
function areaChunks() {
  const files = readdirSync(resolve(clientDir, 'assets'));
  return AREA_PAGES.map(([, area]) => {
    const chunk = files.find((f) => f.startsWith(`${area}-`) && f.endsWith('.js'));
    assert.ok(chunk, `${area} has a chunk`);
    return chunk;
  });
}

const heading = (page, name) => page.locator('main').getByRole('heading', { level: 1, name }).waitFor();

test('after the home is drawn every area loads in the background; each page then draws without "Loading…"', async (t) => {
  const { server, lead, eventId, browser } = await startEventInBrowser(t, {
    email: 'iris@example.org',
    name: 'Iris Lead',
    title: 'Harbour Lights',
    task: 'Book the boats',
  });
  const { page } = browser;
  await page.addInitScript((token) => localStorage.setItem('qv.token', token), lead);
  const fetched = Promise.all(areaChunks().map((chunk) => page.waitForResponse((r) => r.url().endsWith(`/${chunk}`))));
  await page.goto(`${server.url}/#/`);
  await page.locator('a.evcard', { hasText: 'Harbour Lights' }).waitFor();
  await fetched;

  await page.evaluate(() => {
    window.sawLoading = false;
    new MutationObserver(() => {
      if (document.querySelector('main')?.textContent?.includes('Loading…')) window.sawLoading = true;
    }).observe(document.body, { childList: true, subtree: true, characterData: true });
  });
  for (const [key, , name] of AREA_PAGES) {
    await page.evaluate(([id, k]) => (location.hash = `#/e/${id}/${k}`), [eventId, key]);
    await heading(page, name);
  }
  assert.equal(await page.evaluate(() => window.sawLoading), false);
});

test('a deep link opens each area; after one visit every area opens offline, though only the dashboard was opened', async (t) => {
  const { server, lead, eventId, browser } = await startEventInBrowser(t, {
    email: 'jonas@example.org',
    name: 'Jonas Lead',
    title: 'Cliff Path Relay',
    task: 'Mark the route',
  });
  const { page } = browser;
  for (const [key, , name] of AREA_PAGES) {
    await useToken(page, `${server.url}/#/e/${eventId}/${key}`, lead);
    await heading(page, name);
  }

  // A second browser, in which only the home and the dashboard are ever opened online.
  const context = await page.context().browser().newContext();
  t.after(() => context.close());
  const fresh = await context.newPage();
  await useToken(fresh, `${server.url}/#/e/${eventId}/`, lead);
  await fresh.locator('.conn', { hasText: 'Live' }).waitFor();
  await offlineCopySaved(fresh, eventId);
  await fresh.evaluate(() => navigator.serviceWorker.ready.then(() => undefined));

  // From the first drawing on, the saved event must never be called "not saved".
  await fresh.addInitScript((notSaved) => {
    window.sawNotSaved = false;
    new MutationObserver(() => {
      if (document.body?.textContent?.includes(notSaved)) window.sawNotSaved = true;
    }).observe(document, { childList: true, subtree: true, characterData: true });
  }, 'not saved on this device');

  await server.stop();
  for (const [key, , name] of AREA_PAGES) {
    await fresh.goto(`${server.url}/#/e/${eventId}/${key}`);
    await fresh.reload();
    await heading(fresh, name);
    await fresh.locator('.conn', { hasText: 'Offline' }).waitFor();
    assert.equal(await fresh.evaluate(() => window.sawNotSaved), false, `${key} said the event is not saved`);
  }
});
