// Working offline: the pill tells the state, an edit waits in the outbox, a
// reload still shows the saved copy with the change, and once the service is
// back the edit reaches a second browser.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { checkPage, launchBrowser, NARROW, useToken, WIDE } from '../lib/browser.mjs';
import { startFront } from '../lib/front.mjs';
import { clientDir } from '../lib/server.mjs';
import { createEvent, signIn, startServer } from './env.mjs';

let server;
let front;
let serviceUp = true;
before(async () => {
  front = await startFront({ clientDir, target: () => (serviceUp && server ? server.port : 0) });
  // The page's origin is the front's, which the service allows as it would a web front of its own.
  server = await startServer({ args: ['--origin', front.url] });
  server.keepData = true;
});
after(async () => {
  server.keepData = false;
  await server?.stop();
  await front?.close();
});

const pill = (page) => page.locator('.conn');

/** Notes whether a text showed in the pill at any moment, however briefly. */
async function watchPill(page, text) {
  await page.evaluate((wanted) => {
    window.__pillSeen = false;
    new MutationObserver(() => {
      if (document.querySelector('.conn')?.textContent === wanted) window.__pillSeen = true;
    }).observe(document.body, { childList: true, subtree: true, characterData: true });
  }, text);
  return () => page.evaluate(() => window.__pillSeen);
}

test('an edit made offline survives a reload and reaches another browser once the service is back', async () => {
  const lead = await signIn(server, 'olga@example.org', 'Olga Lead');
  const eventId = await createEvent(server, lead, { title: 'Riverside Fair' });
  const elsewhere = await signIn(server, 'olga@example.org'); // the same lead on another device
  const tasks = `${front.url}/#/e/${eventId}/tasks`;

  const a = await launchBrowser({ viewport: WIDE });
  const b = await launchBrowser({ viewport: NARROW });
  try {
    await useToken(a.page, tasks, lead);
    await pill(a.page).filter({ hasText: 'Live' }).waitFor();
    assert.equal(await pill(a.page).innerText(), 'Live');

    serviceUp = false;
    await server.stop();
    await pill(a.page).filter({ hasText: '⚠ Offline · showing saved copy' }).waitFor();
    await checkPage(a.page, 'offline');

    await a.page.getByRole('button', { name: '+ Task' }).click();
    await a.page.getByLabel('What needs to be done?').fill('Call the florist');
    await a.page.getByRole('button', { name: 'Create', exact: true }).click();
    await a.page.getByText('Call the florist').first().waitFor();
    await pill(a.page).filter({ hasText: '⚠ Offline · 1 change waiting' }).waitFor();

    await a.page.reload();
    await a.page.getByText('Call the florist').first().waitFor();
    await pill(a.page).filter({ hasText: '⚠ Offline · 1 change waiting' }).waitFor();
    await a.page.keyboard.press('Escape'); // the new task's drawer
    await checkPage(a.page, 'offline-waiting');

    const sawConnecting = await watchPill(a.page, 'Connecting…');
    await server.restart();
    serviceUp = true;
    await a.page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await pill(a.page).filter({ hasText: 'Live' }).waitFor({ timeout: 40_000 });
    assert.equal(await sawConnecting(), true);
    assert.equal(await pill(a.page).locator('.dot.on').count(), 1);

    await useToken(b.page, tasks, elsewhere);
    await b.page.getByText('Call the florist').first().waitFor();
    await checkPage(b.page, 'tasks-after-sync');
  } finally {
    await a.close();
    await b.close();
  }
});
