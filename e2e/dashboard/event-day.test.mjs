// The command centre: on the event day the team works the run sheet and vendor arrivals there;
// a lead previews day mode ahead of time and takes the whole team back to planning.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { signInUser } from '../lib/server.mjs';
import { seedEvent } from '../lib/seed.mjs';
import { addMember, HOUR, MINUTE, startFlows } from './env.mjs';
import { checkPage } from '../lib/browser.mjs';

const { server, open } = await startFlows();

const lead = await signInUser(server, 'lena@example.com', 'Lena Lead');

async function gala(startIn, more = {}) {
  const now = Date.now();
  const { eventId } = await seedEvent(server, lead.token, {
    meta: { title: 'Harbour Gala', start: now + startIn, end: now + startIn + 5 * HOUR, tz: 'UTC' },
    ...more,
  });
  const max = await addMember(server, lead.token, eventId, `max${startIn}@example.com`, 'Max Member', 'member');
  const leadView = await open(lead.token, eventId);
  const maxView = await open(max.token, eventId);
  return { eventId, page: leadView.page, other: maxView.page };
}

// Hostile text: one unbroken word longer than a phone is wide.
const LONG_TITLE = 'Wristbands:https://tickets.example.com/harbour-gala/entry-wristbands-final-final-v3';

const cardOf = (page, title) =>
  page.locator('.card', { has: page.getByRole('heading', { name: new RegExp(`^${title}`) }) });

test('within the hour of the start: a late item is started and finished, a vendor arrives', async () => {
  const now = Date.now();
  const { page, other } = await gala(40 * MINUTE, {
    schedule: {
      scDoors: { id: 'scDoors', title: 'Doors open', start: now - 6 * MINUTE, kind: 'run', status: 'planned' },
      scSpeech: { id: 'scSpeech', title: 'Welcome speech', start: now + HOUR, kind: 'run', status: 'planned' },
      scLink: { id: 'scLink', title: LONG_TITLE, start: now - 8 * MINUTE, kind: 'run', status: 'planned' },
    },
    task: {
      taWristbands: { id: 'taWristbands', title: LONG_TITLE, status: 'in_progress', critical: true, due: now - HOUR },
    },
    vendor: {
      veBloom: {
        id: 'veBloom',
        name: 'Bloom Florals',
        category: 'Flowers',
        status: 'booked',
        arrival: now - 10 * MINUTE,
      },
    },
  });
  for (const p of [page, other]) await p.getByText('EVENT DAY MODE · COMMAND CENTER').waitFor();
  const late = cardOf(page, '⏰ Late');
  const doors = late.locator('.run', { hasText: 'Doors open' });
  await doors.waitFor();
  await late.locator('.run', { hasText: LONG_TITLE }).waitFor();
  await cardOf(page, '‼ Critical')
    .getByText(/^Overdue · /)
    .waitFor();
  await checkPage(page, 'command-centre');
  await doors.getByRole('button', { name: 'Start' }).click();
  const nowCard = cardOf(page, '🟢 Now');
  await nowCard.locator('.run.live', { hasText: 'Doors open' }).waitFor();
  await late.getByText('Doors open').waitFor({ state: 'detached' });
  await nowCard.locator('.run', { hasText: 'Doors open' }).getByRole('button', { name: 'Done' }).click();
  // For a moment the row may be in two cards at once; wait until no card shows it.
  await page.getByText('Doors open').first().waitFor({ state: 'detached' });
  await other.getByText('Doors open').first().waitFor({ state: 'detached' });

  const vendor = cardOf(page, '👥 Team And Vendor Status').locator('.row', { hasText: 'Bloom Florals' });
  assert.equal(await vendor.locator('.chip').getAttribute('class'), 'chip bad');
  await vendor.getByRole('button', { name: 'Arrived' }).click();
  await vendor.locator('.chip.ok', { hasText: 'arrived' }).waitFor();
  assert.equal(await vendor.getByRole('button', { name: 'Arrived' }).count(), 0);
});

test('a lead previews day mode days ahead and takes every team member back to planning', async () => {
  const { eventId, page, other } = await gala(3 * 24 * HOUR);
  await page.getByRole('button', { name: 'Preview Event Day Mode' }).click();
  for (const p of [page, other]) await p.getByText('EVENT DAY MODE · COMMAND CENTER').waitFor();
  assert.equal(await other.getByRole('button', { name: 'Back To Planning View' }).count(), 0);
  await page.getByRole('button', { name: 'Back To Planning View' }).click();
  for (const p of [page, other]) await p.getByRole('heading', { name: /^Why \d+%\?/ }).waitFor();
});
