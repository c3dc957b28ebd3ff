// A team member acknowledges an announcement from the dashboard and works through My Day.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { signInUser } from '../lib/server.mjs';
import { seedEvent } from '../lib/seed.mjs';
import { addMember, DAY, endOfTodayWithAtLeast, HOUR, MINUTE, startFlows } from './env.mjs';
import { sendEventOps } from '../frame/env.mjs';
import { checkPage } from '../lib/browser.mjs';

const { server, open } = await startFlows();

const now = Date.now();
const lead = await signInUser(server, 'lena@example.com', 'Lena Lead');
const { eventId } = await seedEvent(server, lead.token, {
  meta: { title: 'Harbour Gala', start: now + 14 * DAY, end: now + 14 * DAY + 5 * HOUR, tz: 'UTC' },
});
const max = await addMember(server, lead.token, eventId, 'max@example.com', 'Max Member', 'member');
const maxId = max.user.id;

test('acknowledging an urgent announcement removes its card once the service confirms', async () => {
  const [put] = await sendEventOps(server, lead.token, eventId, [
    {
      op: 'put',
      kind: 'announcement',
      id: 'anRain',
      data: {
        id: 'anRain',
        title: 'Rain plan',
        body: 'The tent goes up at noon.',
        priority: 'urgent',
        ackRequired: true,
        audience: { type: 'all', ids: [] },
        ts: Date.now(),
      },
    },
  ]);
  assert.equal(put.ok, true, JSON.stringify(put));
  const browser = await open(max.token, eventId);
  const { page } = browser;
  const card = page.locator('.card', { hasText: '📣 Rain plan' });
  await card.getByRole('button', { name: 'Acknowledge' }).click();
  await card.waitFor({ state: 'detached' });
  await page.goto(`${server.url}/#/e/${eventId}/myday`);
  await page.locator('.row', { hasText: 'Rain plan' }).getByText('Acknowledged').waitFor();
});

test('My Day: greeting, next task, the lists and ticking a checklist item', async () => {
  // A task due later today needs some of today left while the test runs.
  const endOfToday = await endOfTodayWithAtLeast(3 * MINUTE);
  const dueToday = Math.min(Date.now() + 30 * MINUTE, endOfToday - MINUTE);
  const results = await sendEventOps(server, lead.token, eventId, [
    {
      op: 'put',
      kind: 'task',
      id: 'taLate',
      data: {
        id: 'taLate',
        title: 'Send seating plan',
        ownerId: maxId,
        due: Date.now() - 2 * HOUR,
        status: 'in_progress',
      },
    },
    {
      op: 'put',
      kind: 'task',
      id: 'taToday',
      data: { id: 'taToday', title: 'Call the caterer', ownerId: maxId, due: dueToday, status: 'not_started' },
    },
    {
      op: 'put',
      kind: 'task',
      id: 'taWait',
      data: { id: 'taWait', title: 'Collect quotes', ownerId: maxId, due: Date.now() + 3 * DAY, status: 'pending' },
    },
    {
      op: 'put',
      kind: 'task',
      id: 'taLater',
      data: { id: 'taLater', title: 'Print menus', ownerId: maxId, due: Date.now() + 5 * DAY, status: 'not_started' },
    },
    {
      op: 'put',
      kind: 'task',
      id: 'taBoxes',
      data: {
        id: 'taBoxes',
        title: 'Pack the welcome boxes',
        ownerId: lead.user.id,
        due: Date.now() + 6 * DAY,
        checklist: [
          { id: 'cA', text: 'Buy ribbons', assignee: maxId },
          { id: 'cB', text: 'Fold the cards', assignee: maxId },
        ],
      },
    },
  ]);
  assert.ok(
    results.every((r) => r.ok),
    JSON.stringify(results),
  );
  const browser = await open(max.token, eventId, 'myday');
  const { page } = browser;

  const hour = new Date().getUTCHours();
  const greeting = hour < 12 ? 'Good Morning' : hour < 17 ? 'Good Afternoon' : 'Good Evening';
  await page.getByRole('heading', { name: `${greeting}, Max` }).waitFor();
  const card = (title) => page.locator('.card', { has: page.getByRole('heading', { name: new RegExp(`^${title}`) }) });
  await card('Next').getByText('Call the caterer').waitFor();
  await card('Overdue').getByText('Send seating plan').waitFor();
  await card('Due Today').getByText('Call the caterer').waitFor();
  await card('Waiting On Others').getByText('Collect quotes').waitFor();
  await card('Upcoming').getByText('Print menus').waitFor();
  const checks = card('My Checklist Items');
  assert.equal(await checks.locator('h2 small').innerText(), '2');
  await checkPage(page, 'myday');

  await checks.locator('label', { hasText: 'Buy ribbons' }).getByRole('checkbox').click();
  await checks.getByText('Buy ribbons').waitFor({ state: 'detached' });
  await checks.getByText('Fold the cards').waitFor();
  assert.equal(await checks.locator('h2 small').innerText(), '1');
});
