// New events from scratch and from the wedding template: "Opening event…",
// then the frame; the events home then shows their cards with readiness and
// the countdown.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { checkPage, launchBrowser, NARROW, openSignedIn, screenshot, WIDE } from '../lib/browser.mjs';
import { startServer } from './env.mjs';

let server;
let browser;
before(async () => {
  server = await startServer();
  browser = await launchBrowser({ viewport: WIDE });
  await openSignedIn(browser.page, `${server.url}/`, { email: 'lead@example.org', name: 'Tavo Reyes' });
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

/** Notes whether a text showed at any moment, however briefly. */
async function watchForText(page, text) {
  await page.evaluate((wanted) => {
    window.__seen = false;
    new MutationObserver(() => {
      if (document.body.innerText.includes(wanted)) window.__seen = true;
    }).observe(document.body, { childList: true, subtree: true, characterData: true });
  }, text);
  return () => page.evaluate(() => window.__seen);
}

async function fillForm(page, title) {
  await page.getByRole('link', { name: '+ New Event' }).click();
  await page.getByRole('heading', { name: 'New Event' }).waitFor();
  assert.equal(
    await page.evaluate(() => document.activeElement?.getAttribute('placeholder')),
    "e.g. Lumi And Tavo's Wedding",
  );
  assert.equal(await page.getByRole('button', { name: 'Create Event' }).isDisabled(), true);
  await page.getByLabel('Event name').fill(title);
  await page.getByLabel('Venue').fill('Old Mill Barn');
  await page.getByLabel('Total budget (optional)').fill('1500');
}

/** Creates the event and answers once its frame is live, checking it opened through "Opening event…". */
async function create(page, title) {
  const sawOpening = await watchForText(page, 'Opening event…');
  await page.getByRole('button', { name: 'Create Event' }).click();
  await page.getByRole('navigation', { name: 'Event navigation' }).waitFor();
  assert.equal(await sawOpening(), true);
  assert.match(page.url(), /#\/e\/[^/]+\/$/);
  assert.equal(await page.locator('.main .small.muted.grow').innerText(), `${title} · Administrator`);
  await page.locator('.conn', { hasText: 'Live' }).waitFor();
}

test('an event from scratch opens its frame', async () => {
  const { page } = browser;
  await fillForm(page, 'Team Picnic');
  const scratch = page.getByRole('button', { name: /^Start From Scratch/ });
  await scratch.click();
  assert.equal(await scratch.getAttribute('aria-pressed'), 'true');
  await checkPage(page, 'new-event');
  await create(page, 'Team Picnic');
  await page.getByRole('link', { name: 'All My Events' }).click();
  const card = page.locator('a.evcard', { hasText: 'Team Picnic' });
  await card.waitFor();
  assert.match(await card.locator('.small.muted').first().innerText(), /^Custom · .+ · Plan And Prepare$/);
  assert.match(await card.locator('.gold').innerText(), /^\d+ Days Remaining$/);
});

test('an event from the wedding template opens its frame; the home shows both cards with totals', async () => {
  const { page } = browser;
  await fillForm(page, "Lumi And Tavo's Wedding");
  // The built-in "wedding" template is chosen when the page opens.
  const chosen = page.locator('button.tile[aria-pressed="true"]');
  await chosen.waitFor();
  assert.equal(await chosen.count(), 1);
  assert.match(await chosen.innerText(), /wedding/i);
  assert.match(await chosen.innerText(), /· \d+ tasks$/);
  await create(page, "Lumi And Tavo's Wedding");
  await checkPage(page, 'event-frame');

  await page.getByRole('link', { name: 'All My Events' }).click();
  const cards = page.locator('a.evcard');
  await cards.nth(1).waitFor();
  assert.equal(await cards.count(), 2);
  const card = cards.filter({ hasText: "Lumi And Tavo's Wedding" });
  assert.match(await card.locator('.gold').innerText(), /^\d+ Days Remaining$/);
  assert.match(await card.locator('.state').innerText(), /^\d+% · .+$/);
  assert.equal(await card.locator('.chip').first().innerText(), 'admin');
  assert.equal(await page.getByText('Overdue For Me').count(), 1);
  await checkPage(page, 'home-events');

  await page.setViewportSize(NARROW);
  await page.getByRole('link', { name: '+ New Event' }).click();
  await page.getByRole('heading', { name: 'New Event' }).waitFor();
  await screenshot(page, 'new-event-narrow');
});
