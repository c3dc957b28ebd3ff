// Chat rooms between people in their own browsers: unread counts, mentions
// that lead to the message, direct messages nobody else receives, and a
// room's own notification level.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { checkPage } from '../lib/browser.mjs';
import { bellShows, commsEvent, roomEntry, sendEventOps } from './env.mjs';

const { server, eventId, ann, bob, carl, open } = await commsEvent({
  activity: { acFood: { title: 'Food', icon: '🍰' } },
});
// Bob is on the Food team, so its room is his.
await sendEventOps(server, ann.token, eventId, [
  { op: 'patch', kind: 'activity', id: 'acFood', data: { memberIds: [bob.user.id] } },
]);

const roomTitles = (page) =>
  page.locator('.rooms a.card').evaluateAll((els) => els.map((e) => e.querySelector('.grow > .small').textContent));

async function send(page, text) {
  await page.getByLabel('Message', { exact: true }).fill(text);
  await page.getByLabel('Message', { exact: true }).press('Enter');
  await page
    .locator('.msg', { hasText: text })
    .getByText(/sending/)
    .waitFor({ state: 'detached' });
}

test('a message shows as unread at once, opening the room clears it, and a mention leads to its message', async () => {
  const a = await open(ann, 'chat');
  const b = await open(bob, 'chat/event');
  // The event room notifies mentions by default.
  await send(b.page, '@Ann are the chairs here?');
  await roomEntry(a.page, 'Event Chat').locator('.badge', { hasText: '1' }).waitFor();
  await roomEntry(a.page, 'Event Chat').click();
  await a.page.locator('.msg', { hasText: 'are the chairs here?' }).waitFor();
  await roomEntry(a.page, 'Event Chat').locator('.badge').waitFor({ state: 'detached' });

  await b.page.evaluate(() => (location.hash = location.hash.replace(/chat\/event$/, 'myday')));
  await send(a.page, 'Yes @Bob, forty of them');
  await bellShows(b.page, 1);
  await b.page.getByRole('link', { name: 'Notifications, 1 unread' }).click();
  await b.page.locator('.notif', { hasText: 'Yes @Bob, forty of them' }).click();
  const shown = b.page.locator('.msg', { hasText: 'Yes @Bob, forty of them' });
  await shown.waitFor();
  assert.match(b.page.url(), /\/chat\/event\?m=/);
  assert.equal(await shown.evaluate((el) => el.style.outline), '2px solid var(--aqua)');
  await bellShows(b.page, 0);
  await checkPage(b.page, 'comms-mention');
  await Promise.all([a.close(), b.close()]);
});

test('a direct message reaches its two people and never a third: not his list, not his store, not his socket', async () => {
  const c = await open(carl, 'chat');
  const framesToCarl = [];
  c.page.on('websocket', (ws) => ws.on('framereceived', (f) => framesToCarl.push(String(f.payload))));
  // A fresh socket, listened to from its first frame.
  await c.page.reload();
  await roomEntry(c.page, 'Event Chat').waitFor();
  assert.ok(
    framesToCarl.some((f) => f.includes('"snap"')),
    'Carl’s socket is being listened to',
  );

  const a = await open(ann, 'chat');
  const b = await open(bob, 'chat');
  await a.page.getByLabel('Message someone').selectOption(bob.user.id);
  await a.page.getByText('No messages yet. Say hello 👋').waitFor();
  assert.match(a.page.url(), /\/chat\/dm%3A/);
  await send(a.page, 'Secret seating plan');
  await roomEntry(b.page, 'Ann Lead').click();
  await b.page.locator('.msg', { hasText: 'Secret seating plan' }).waitFor();
  await send(b.page, 'Keep it between us');
  await a.page.locator('.msg', { hasText: 'Keep it between us' }).waitFor();
  // Something Carl may see, sent after the direct messages, marks when his frames have caught up.
  await roomEntry(a.page, 'Event Chat').click();
  await send(a.page, 'Lunch at noon everyone');
  await c.page.locator('.rooms', { hasText: 'Lunch at noon everyone' }).waitFor();

  assert.deepEqual(await roomTitles(c.page), ['Event Chat']);
  await checkPage(c.page, 'comms-room-list');
  for (const secret of ['Secret seating plan', 'Keep it between us', 'dm:', 'dm%3A'])
    assert.equal(framesToCarl.filter((f) => f.includes(secret)).length, 0, secret);
  // His store's state, as the page keeps it on the device once the event room's message is in.
  const savedState = () =>
    c.page.evaluate(
      () =>
        new Promise((resolve) => {
          const db = indexedDB.open('quorvel');
          db.onsuccess = () => {
            const all = db.result.transaction('events').objectStore('events').getAll();
            all.onsuccess = () => resolve(JSON.stringify(all.result));
          };
        }),
    );
  let saved = '';
  for (const end = Date.now() + 15_000; Date.now() < end && !saved.includes('Lunch at noon everyone');) {
    await c.page.waitForTimeout(100);
    saved = await savedState();
  }
  assert.ok(saved.includes('Lunch at noon everyone'), 'Carl’s saved store holds the event room');
  assert.ok(!saved.includes('Secret seating plan') && !saved.includes('dm:'), 'and no direct message');
  await Promise.all([a.close(), b.close(), c.close()]);
});

test('a room set to mentions only stops plain messages from notifying; a mention still does', async () => {
  const a = await open(ann, 'chat/act%3AacFood');
  const b = await open(bob, 'chat');
  // Activity rooms notify every message by default.
  await send(a.page, 'Cake arrives at two');
  await roomEntry(b.page, 'Food Chat').locator('.badge', { hasText: '1' }).waitFor();
  await roomEntry(b.page, 'Food Chat').click();
  await b.page.getByLabel('Notifications for this conversation').selectOption({ label: '@ Mentions Only' });
  await b.page.getByText('Notification setting saved for this conversation.').waitFor();
  await roomEntry(b.page, 'Event Chat').click();

  await send(a.page, 'Plates are in the van');
  await send(a.page, '@Bob can you fetch the plates?');
  await b.page.getByRole('link', { name: /^Notifications, \d+ unread$/ }).click();
  // Notifications of one room add up in one entry while unread: a count chip would show a second message.
  const unread = b.page.locator('.notif', { hasText: 'Food Chat' }).filter({ hasText: 'unread' });
  await unread.filter({ hasText: 'can you fetch the plates?' }).waitFor();
  assert.equal(await unread.count(), 1);
  assert.equal(await unread.locator('.chip').count(), 0);
  await Promise.all([a.close(), b.close()]);
});
