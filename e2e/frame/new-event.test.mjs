// New events from scratch and from the wedding template: the frame opens, and
// the events home then shows their cards with readiness and the countdown.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, NARROW, openSignedIn, screenshot, WIDE } from '../lib/browser.mjs';
import { startServer } from './env.mjs';

let server;
before(async () => (server = await startServer()));
after(async () => server?.stop());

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

async function createThroughForm(page, { title, template }) {
  await page.getByRole('link', { name: '+ New Event' }).click();
  await page.getByRole('heading', { name: 'New Event' }).waitFor();
  const name = page.getByLabel('Event name');
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('placeholder')), "e.g. Lumi And Tavo's Wedding");
  const wedding = page.getByRole('button', { name: /^Wedding/ });
  await wedding.waitFor();
  assert.equal(await wedding.getAttribute('aria-pressed'), 'true');
  assert.equal(await page.getByRole('button', { name: 'Create Event' }).isDisabled(), true);
  await name.fill(title);
  await page.getByLabel('Venue').fill('Old Mill Barn');
  await page.getByLabel('Total budget (optional)').fill('1500');
  if (template === 'scratch') {
    await page.getByRole('button', { name: /^Start From Scratch/ }).click();
    assert.equal(await page.getByRole('button', { name: /^Start From Scratch/ }).getAttribute('aria-pressed'), 'true');
    assert.equal(await wedding.getAttribute('aria-pressed'), 'false');
  }
  return page;
}

test('a new event from scratch and one from the wedding template open their frames and show on the home', async () => {
  const { page, close } = await launchBrowser({ viewport: WIDE });
  try {
    await openSignedIn(page, `${server.url}/`, { email: 'lead@example.org', name: 'Tavo Reyes' });

    await createThroughForm(page, { title: 'Team Picnic', template: 'scratch' });
    await screenshot(page, 'new-event-wide');
    const sawOpening = await watchForText(page, 'Opening event…');
    await page.getByRole('button', { name: 'Create Event' }).click();
    await page.getByRole('navigation', { name: 'Event navigation' }).waitFor();
    assert.equal(await sawOpening(), true);
    assert.match(page.url(), /#\/e\/[^/]+\/$/);
    assert.equal(await page.locator('.main .small.muted.grow').innerText(), 'Team Picnic · Administrator');
    await page.getByText(' Live').waitFor();

    await page.getByRole('link', { name: 'All My Events' }).click();
    await createThroughForm(page, { title: "Lumi And Tavo's Wedding", template: 'wedding' });
    await page.getByRole('button', { name: 'Create Event' }).click();
    await page.getByRole('navigation', { name: 'Event navigation' }).waitFor();
    await page.getByText(' Live').waitFor();
    await screenshot(page, 'event-frame-wide');

    await page.getByRole('link', { name: 'All My Events' }).click();
    const cards = page.locator('a.evcard');
    await cards.nth(1).waitFor();
    assert.equal(await cards.count(), 2);
    const wedding = cards.filter({ hasText: "Lumi And Tavo's Wedding" });
    assert.match(await wedding.locator('.gold').innerText(), /^\d+ Days Remaining$/);
    assert.match(await wedding.locator('.state').innerText(), /^\d+% · .+$/);
    assert.equal(await wedding.locator('.chip').first().innerText(), 'admin');
    const picnic = cards.filter({ hasText: 'Team Picnic' });
    assert.match(await picnic.locator('.small.muted').first().innerText(), /^Custom · .+ · .+$/);
    assert.equal(await page.getByText('Overdue For Me').count(), 1);
    await screenshot(page, 'home-events-wide');

    await page.setViewportSize(NARROW);
    await screenshot(page, 'home-events-narrow');
    await page.getByRole('link', { name: '+ New Event' }).click();
    await page.getByRole('heading', { name: 'New Event' }).waitFor();
    await screenshot(page, 'new-event-narrow');
  } finally {
    await close();
  }
});
