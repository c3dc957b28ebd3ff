// Announcements between a coordinator and two members: publishing, the
// dashboard card, acknowledging, the tallies of the real audience, and the
// service refusing members who try to publish, change or delete.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { checkPage } from '../lib/browser.mjs';
import { snapshot } from '../lib/server.mjs';
import { commsEvent, sendEventOps } from './env.mjs';

const { server, eventId, ann, bob, carl, open } = await commsEvent({
  activity: { acFood: { title: 'Food', icon: '🍰' } },
});
await sendEventOps(server, ann.token, eventId, [
  { op: 'patch', kind: 'activity', id: 'acFood', data: { memberIds: [bob.user.id] } },
]);

async function publish(page, { title, body, priority, audience, activity }) {
  await page.getByRole('button', { name: '+ Announcement' }).click();
  const dialog = page.getByRole('dialog', { name: 'New Announcement' });
  await dialog.getByLabel('Title').fill(title);
  await dialog.getByLabel('Message').fill(body);
  await dialog.getByLabel('Priority').selectOption({ label: priority });
  await dialog.getByLabel('Audience').selectOption({ label: audience });
  if (activity) await dialog.getByLabel('Activities').selectOption({ label: activity });
  await dialog.getByRole('button', { name: 'Publish' }).click();
  await page.getByText('Announcement published.').waitFor();
}

test('an urgent announcement for everyone: acknowledged from the dashboard, tallied for the lead', async () => {
  const a = await open(ann, 'announcements');
  const b = await open(bob, '');
  await publish(a.page, {
    title: 'Doors open early',
    body: 'Guests arrive at 17:30.\nBe ready.',
    priority: 'Urgent',
    audience: 'Everyone On The Team',
  });
  const tally = a.page.locator('[id^="a-"]', { hasText: 'Doors open early' });
  await tally.getByText('0/3 acknowledged').waitFor();
  await tally.getByText('Not yet: Bob Member, Carl Member').waitFor();

  await b.page.locator('.card', { hasText: 'Doors open early' }).getByRole('button', { name: 'Acknowledge' }).waitFor();
  await b.page.evaluate(() => (location.hash += 'announcements'));
  const card = b.page.locator('[id^="a-"]', { hasText: 'Doors open early' });
  await card.getByText('⚠ Doors open early').waitFor();
  assert.equal(await card.locator('.chip', { hasText: 'urgent' }).count(), 1);
  await card.getByRole('button', { name: 'Acknowledge' }).click();
  await card.getByText(/^✓ You acknowledged/).waitFor();
  assert.equal(await card.getByText(/acknowledged —/).count(), 0, 'a member sees no tally');

  await tally.getByText('1/3 acknowledged — Bob Member').waitFor();
  await tally.getByText('Not yet: Carl Member').waitFor();
  await checkPage(a.page, 'comms-announcement-tally');
  await Promise.all([a.close(), b.close()]);
});

test('an announcement for one activity counts only that activity’s people', async () => {
  const a = await open(ann, 'announcements');
  await publish(a.page, {
    title: 'Cake tasting moved',
    body: 'Now on Friday.',
    priority: 'Normal',
    audience: 'An Activity Team',
    activity: 'Food',
  });
  const tally = a.page.locator('[id^="a-"]', { hasText: 'Cake tasting moved' });
  await tally.getByText('0/1 acknowledged').waitFor();
  await tally.getByText('Not yet: Bob Member').waitFor();
  assert.doesNotMatch(await tally.innerText(), /Carl/);
  await a.close();
});

test('a member may open the composer, but the service refuses to publish, change or delete', async () => {
  const c = await open(carl, 'announcements?new=1');
  const dialog = c.page.getByRole('dialog', { name: 'New Announcement' });
  await dialog.getByLabel('Title').fill('Free drinks');
  await dialog.getByLabel('Message').fill('From me.');
  await dialog.getByRole('button', { name: 'Publish' }).click();
  await c.page.getByText('Only coordinators can do this.').waitFor();
  await c.page.locator('[id^="a-"]', { hasText: 'Free drinks' }).waitFor({ state: 'detached' });

  const id = Object.keys((await snapshot(server, eventId, ann.token)).state.announcement)[0];
  const results = await sendEventOps(server, carl.token, eventId, [
    { op: 'patch', kind: 'announcement', id, data: { title: 'Changed' } },
    { op: 'del', kind: 'announcement', id },
  ]);
  assert.deepEqual(
    results.map((r) => [r.ok, r.error]),
    [
      [false, 'Only coordinators can do this.'],
      [false, 'Only coordinators can do this.'],
    ],
  );
  await c.close();
});
