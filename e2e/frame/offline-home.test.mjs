// Restarting without the service: the page files still load (as in the desktop window) while
// every "/api/" request and event socket is cut. The events home lists the saved event, a task
// made offline goes out from the home once the service is back, and the home shows its list.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { checkPage, launchBrowser, offlineCopySaved, routeService, useToken } from '../lib/browser.mjs';
import { snapshot } from '../lib/server.mjs';
import { createEvent, signIn, startServer } from './env.mjs';

let server;
before(async () => {
  server = await startServer();
});
after(async () => {
  await server?.stop();
});

/** The titles of the event's tasks as the service holds them. */
async function serviceTaskTitles(eventId, token) {
  const snap = await snapshot(server, eventId, token);
  return Object.values(snap.state.task).map((task) => task.title);
}

test('the saved event is reachable from the home without the service, and an offline task goes out from the home once', async () => {
  const lead = await signIn(server, 'nadia@example.org', 'Nadia Lead');
  const eventId = await createEvent(server, lead, { title: 'Lantern Walk' });
  const tasksBefore = await serviceTaskTitles(eventId, lead);
  const browser = await launchBrowser();
  const { page } = browser;
  const home = page.getByRole('link', { name: '+ New Event' });
  const card = page.locator('a.evcard', { hasText: 'Lantern Walk' });
  const offlineLine = page.getByText('Showing the events saved on this device: the service cannot be reached.');
  try {
    const cutService = await routeService(page);
    await useToken(page, `${server.url}/#/e/${eventId}/tasks`, lead);
    await page.locator('.conn', { hasText: 'Live' }).waitFor();
    await offlineCopySaved(page, eventId);

    cutService(true);
    await page.goto(`${server.url}/#/`);
    await page.reload();
    await card.waitFor();
    await offlineLine.waitFor();
    assert.equal(await page.getByText(/No events yet/).count(), 0);
    await checkPage(page, 'offline-home-saved');

    await card.click();
    await page.locator('.conn', { hasText: '⚠ Offline · showing saved copy' }).waitFor();
    assert.match(page.url(), new RegExp(`#/e/${eventId}/$`));
    await page.evaluate((id) => (location.hash = `#/e/${id}/tasks`), eventId);

    // Enter in the title creates the task and opens it; the New Task dialog does not come back.
    await page.getByRole('button', { name: '+ Task' }).click();
    await page.getByLabel('What needs to be done?').fill('Hang the lanterns');
    await page.getByLabel('What needs to be done?').press('Enter');
    await page.getByRole('dialog', { name: 'Hang the lanterns' }).waitFor();
    await page.waitForTimeout(500);
    assert.equal(await page.getByRole('dialog', { name: 'New Task' }).count(), 0);
    await page.locator('.conn', { hasText: '1 change waiting' }).waitFor();
    await page.keyboard.press('Escape');

    await page.evaluate(() => (location.hash = '#/'));
    await offlineLine.waitFor();
    cutService(false);
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await offlineLine.waitFor({ state: 'detached', timeout: 20_000 });
    await card.waitFor();

    const waited = Date.now();
    let titles = await serviceTaskTitles(eventId, lead);
    while (!titles.includes('Hang the lanterns') && Date.now() - waited < 15_000) {
      await page.waitForTimeout(250);
      titles = await serviceTaskTitles(eventId, lead);
    }
    assert.deepEqual(titles.sort(), [...tasksBefore, 'Hang the lanterns'].sort());
    assert.equal(await page.evaluate(() => location.hash), '#/');
    await home.waitFor();
    assert.equal(await page.evaluate((id) => localStorage.getItem(`qv.outbox.${id}`), eventId), null);
    await checkPage(page, 'offline-home-back');
  } finally {
    await browser.close();
  }
});
