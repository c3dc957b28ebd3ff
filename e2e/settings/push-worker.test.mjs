// Push messages reach the worker through the DevTools protocol, as a push
// service would deliver them: each becomes a system notification, a newer one
// with the same id replaces the older, and a click opens the event page it names.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useToken } from '../lib/browser.mjs';
import { startEventInBrowser } from './eventInBrowser.mjs';
import { until } from '../tasks/helpers.mjs';

/** The notifications the worker's registration shows now. */
function shownNotifications(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    return (await registration.getNotifications()).map((n) => ({
      title: n.title,
      body: n.body,
      tag: n.tag,
      data: n.data,
    }));
  });
}

/**
 * Counts the notifications the worker has finished showing; answers a reader of the count. Reading the
 * registration's notifications while one is still being shown can drop it from the list for good, so a
 * read waits until the worker is done.
 */
async function countShownNotifications(worker) {
  await worker.evaluate(() => {
    const show = ServiceWorkerRegistration.prototype.showNotification;
    self.shownNotifications = 0;
    ServiceWorkerRegistration.prototype.showNotification = async function (...args) {
      await show.apply(this, args);
      self.shownNotifications += 1;
    };
  });
  return () => worker.evaluate(() => self.shownNotifications);
}

test('pushed messages show as notifications, one per id, and a click opens the event page of the link', async (t) => {
  const { server, lead, eventId, browser } = await startEventInBrowser(t, {
    email: 'piet@example.org',
    name: 'Piet Lead',
    title: 'Dune Concert',
    task: 'Rent the stage',
  });
  const { page, context } = browser;
  await context.grantPermissions(['notifications'], { origin: server.url });
  await useToken(page, `${server.url}/#/`, lead);
  await page.getByRole('link', { name: '+ New Event' }).waitFor();

  const cdp = await context.newCDPSession(page);
  const registrations = [];
  const versions = new Map();
  cdp.on('ServiceWorker.workerRegistrationUpdated', (e) => registrations.push(...e.registrations));
  cdp.on('ServiceWorker.workerVersionUpdated', (e) => e.versions.forEach((v) => versions.set(v.versionId, v.status)));
  await cdp.send('ServiceWorker.enable');
  // A message reaches only a worker that has finished activating.
  await until(() => [...versions.values()].includes('activated'), true);
  const { registrationId } = registrations.find((r) => r.scopeURL === `${server.url}/`);
  // The page loaded while the worker was installing, and a reload in flight when it claims its pages can stay
  // outside it: a click can move only a page the worker controls.
  await page.reload();
  await page.getByRole('link', { name: '+ New Event' }).waitFor();
  assert.equal(await page.evaluate(() => !!navigator.serviceWorker.controller), true);

  const worker = context.serviceWorkers()[0] ?? (await context.waitForEvent('serviceworker'));
  const shown = await countShownNotifications(worker);
  const deliver = async (data) => {
    const before = await shown();
    await cdp.send('ServiceWorker.deliverPushMessage', { origin: server.url, registrationId, data });
    await until(shown, before + 1);
  };
  const push = (message) => deliver(JSON.stringify(message));

  await push({ title: 'Task overdue', body: 'Rent the stage', id: 'n1', eid: eventId, link: '#/tasks' });
  await until(
    () => shownNotifications(page),
    [{ title: 'Task overdue', body: 'Rent the stage', tag: 'n1', data: { link: '#/tasks', eid: eventId } }],
  );
  await push({ title: 'Task overdue', body: 'Rent the stage (2)', id: 'n1', count: 2, eid: eventId, link: '#/tasks' });
  await until(
    () => shownNotifications(page),
    [{ title: 'Task overdue', body: 'Rent the stage (2)', tag: 'n1', data: { link: '#/tasks', eid: eventId } }],
  );
  await deliver('plain words');
  await until(
    async () => (await shownNotifications(page)).map((n) => [n.title, n.body]).sort(),
    [
      ['Quorvel', 'plain words'],
      ['Task overdue', 'Rent the stage (2)'],
    ],
  );

  // No protocol command clicks a system notification: the worker receives the click event it would get.
  await worker.evaluate(async () => {
    const [notification] = await self.registration.getNotifications({ tag: 'n1' });
    self.dispatchEvent(new NotificationEvent('notificationclick', { notification }));
  });
  await page.waitForURL(`${server.url}/#/e/${eventId}/tasks`);
  await page.getByText('Rent the stage').first().waitFor();
  assert.deepEqual(
    (await shownNotifications(page)).map((n) => n.title),
    ['Quorvel'],
  );
});
