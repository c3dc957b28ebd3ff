// Debian's Chromium driven by playwright-core, and the steps a person takes
// to sign in through the page. Every browser gets a fresh profile.
import { chromium } from 'playwright-core';
import { mkdtemp, mkdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { seriousViolations } from './axe.mjs';
import { overflowingBoxes, splitWords } from './layout.mjs';

export const WIDE = { width: 1280, height: 860 };
export const NARROW = { width: 390, height: 844 };

const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

const ARTIFACTS = join(dirname(fileURLToPath(import.meta.url)), '..', 'artifacts');

/**
 * Opens Chromium with a fresh profile. Answers { context, page, close }.
 * Options: viewport (default WIDE), timezoneId (default UTC), args (more command-line switches).
 */
export async function launchBrowser({ viewport = WIDE, timezoneId = 'UTC', args = [] } = {}) {
  const profile = await mkdtemp(join(tmpdir(), 'qv-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.QV_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: [...CHROMIUM_ARGS, ...args],
    viewport,
    locale: 'en-US',
    timezoneId,
  });
  const page = context.pages()[0] ?? (await context.newPage());
  page.setDefaultTimeout(15_000);
  return {
    context,
    page,
    async close() {
      await context.close().catch(() => undefined);
      await rm(profile, { recursive: true, force: true });
    },
  };
}

/** Saves a screenshot of the page (the window, or with `fullPage` all of it) as e2e/artifacts/{name}.png. */
export async function screenshot(page, name, { fullPage = false } = {}) {
  await mkdir(ARTIFACTS, { recursive: true });
  await page.screenshot({ path: join(ARTIFACTS, `${name}.png`), fullPage });
}

/**
 * Looks at the open page at 390 and 1280 pixels wide (or the given viewports):
 * a full-page screenshot `{name}-{width}` of each, axe-core's serious and critical
 * findings and skipped heading levels, anything drawn outside its card, and words split across lines. Fails on any of them. The
 * page is left at the size it had.
 */
export async function checkPage(page, name, viewports = [NARROW, WIDE]) {
  const had = page.viewportSize();
  const found = [];
  try {
    for (const viewport of viewports) {
      await page.setViewportSize(viewport);
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      await screenshot(page, `${name}-${viewport.width}`, { fullPage: true });
      const faults = [
        ...(await seriousViolations(page)),
        ...(await overflowingBoxes(page)),
        ...(await splitWords(page)),
      ];
      for (const line of faults) found.push(`${viewport.width}px ${line}`);
    }
  } finally {
    if (had) await page.setViewportSize(had);
  }
  if (found.length) throw new Error(`"${name}":\n${found.join('\n')}`);
}

/**
 * Signs in through the sign-in page as a person would: e-mail, "Send Me A
 * Code", the code, optionally a name, "Sign In". The code comes from
 * `codeFor(email)` (the mail drop), or from the test server's line on the page.
 * Leaves the page on whatever the route shows after signing in.
 */
export async function signInThroughUi(page, { email, name = '', codeFor } = {}) {
  await page.getByLabel('E-mail').fill(email);
  await page.getByRole('button', { name: 'Send Me A Code' }).click();
  await page.getByRole('heading', { name: 'Enter Your Code' }).waitFor();
  const code = codeFor ? await codeFor(email) : await page.locator('.gold b').innerText();
  await page.getByLabel('6-digit code').fill(code);
  if (name) await page.getByLabel('Your name (first time only)').fill(name);
  await page.getByRole('button', { name: 'Sign In', exact: true }).click();
  await page.getByRole('heading', { name: 'Enter Your Code' }).waitFor({ state: 'detached' });
}

/** Opens the client at `url` and signs in; answers when the events home shows. */
export async function openSignedIn(page, url, person) {
  await page.goto(url);
  await signInThroughUi(page, person);
  await page.getByRole('link', { name: '+ New Event' }).waitFor();
}

/** Puts a session token straight into the page's storage (for second browsers). */
export async function useToken(page, url, token) {
  await page.goto(url);
  await page.evaluate((t) => localStorage.setItem('qv.token', t), token);
  await page.reload();
}

/**
 * Routes the page's requests to "/api/" and its event sockets through a switch, leaving the page
 * files alone (as in the desktop window): answers `cut(true | false)`.
 */
export async function routeService(page) {
  let isCut = false;
  await page.route('**/api/**', (route) => (isCut ? route.abort('connectionrefused') : route.continue()));
  await page.routeWebSocket(/\/api\//, (ws) => (isCut ? ws.close({ code: 1006 }) : ws.connectToServer()));
  return (cut) => {
    isCut = cut;
  };
}

/** Waits until the page has saved its copy of the event on the device. */
export async function offlineCopySaved(page, eventId, { timeout = 15_000 } = {}) {
  const saved = () =>
    page.evaluate(
      (key) =>
        new Promise((resolve) => {
          const open = indexedDB.open('quorvel', 1);
          // Looking must not create the database: the page would then find it without its store.
          open.onupgradeneeded = () => open.transaction.abort();
          open.onerror = () => resolve(false);
          open.onsuccess = () => {
            const get = open.result.transaction('events').objectStore('events').get(key);
            get.onsuccess = () => resolve(!!get.result);
            get.onerror = () => resolve(false);
            open.result.close();
          };
        }),
      `ev:${eventId}`,
    );
  const until = Date.now() + timeout;
  while (!(await saved())) {
    if (Date.now() > until) throw new Error(`the copy of ${eventId} was not saved`);
    await page.waitForTimeout(100);
  }
}
