// The notification inbox on two devices of one person, and the activity feed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { checkPage } from '../lib/browser.mjs';
import { bellShows, commsEvent, sendEventOps } from './env.mjs';

const { server, eventId, ann, bob, open } = await commsEvent();

const task = (id, title) => ({ op: 'put', kind: 'task', id, data: { id, title, ownerId: bob.user.id } });

test('three notifications arrive; "Mark All Read" on one device clears the bell on every open device', async () => {
  const phone = await open(bob, '');
  const laptop = await open(bob, 'myday');
  const results = await sendEventOps(server, ann.token, eventId, [
    task('taBand', 'Book the band'),
    task('taCake', 'Order the cake'),
    task('taVenue', 'Confirm the venue'),
  ]);
  assert.deepEqual(
    results.map((r) => r.ok),
    [true, true, true],
  );
  await bellShows(phone.page, 3);
  await bellShows(laptop.page, 3);

  await phone.page.getByRole('link', { name: 'Notifications, 3 unread' }).click();
  const rows = phone.page.locator('.notif');
  await rows.first().waitFor();
  assert.deepEqual(await rows.locator('b').allInnerTexts(), ['Confirm the venue', 'Order the cake', 'Book the band']);
  await phone.page.getByRole('tab', { name: 'Unread (3)' }).waitFor();
  await phone.page.getByRole('button', { name: 'Mark All Read' }).click();
  await bellShows(phone.page, 0);
  await bellShows(laptop.page, 0);
  await phone.page.getByRole('tab', { name: 'Unread (0)' }).waitFor();
  await checkPage(phone.page, 'comms-inbox');

  // A notification opens its target inside this event.
  await rows.filter({ hasText: 'Order the cake' }).click();
  await phone.page.getByRole('dialog', { name: 'Order the cake' }).waitFor();
  assert.match(phone.page.url(), new RegExp(`#/e/${eventId}/task/taCake$`));
  await Promise.all([phone.close(), laptop.close()]);
});

test('the feed lists a task’s creation and a status change by name, and its tabs narrow it', async () => {
  const results = await sendEventOps(server, bob.token, eventId, [
    { op: 'patch', kind: 'task', id: 'taBand', data: { status: 'in_progress' } },
  ]);
  assert.equal(results[0].ok, true, JSON.stringify(results));
  const a = await open(ann, 'feed');
  const entries = a.page.locator('.feed-entry');
  await entries.filter({ hasText: /Bob Member marked .Book the band. In Progress/ }).waitFor();
  await entries.filter({ hasText: /Ann Lead added task .Book the band./ }).waitFor();
  await entries.filter({ hasText: 'Carl Member joined as Team Member' }).waitFor();

  await a.page.getByRole('tab', { name: 'Tasks' }).click();
  await entries.filter({ hasText: 'Carl Member joined' }).waitFor({ state: 'detached' });
  assert.equal(await entries.count(), 4);
  await a.page.getByRole('tab', { name: 'People' }).click();
  assert.deepEqual(await entries.locator('span:last-child').allInnerTexts(), [
    'Carl Member joined as Team Member',
    'Bob Member joined as Team Member',
  ]);
  await a.page.getByRole('tab', { name: 'Tasks' }).click();
  await entries.getByRole('link', { name: /marked .Book the band. In Progress/ }).click();
  await a.page.getByRole('dialog', { name: 'Book the band' }).waitFor();
  await checkPage(a.page, 'comms-feed');
  await a.close();
});
