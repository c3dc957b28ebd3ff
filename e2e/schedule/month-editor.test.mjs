// The month calendar leads to the agenda; the editor adds, edits and deletes; a guest sees only
// the items meant for guests.
import { test } from 'node:test';
import { signInUser } from '../lib/server.mjs';
import { seedEvent } from '../lib/seed.mjs';
import {
  addMember,
  answerNextDialog,
  DAY,
  endOfTodayWithAtLeast,
  HOUR,
  MINUTE,
  startFlows,
} from '../dashboard/env.mjs';
import { checkPage } from '../lib/browser.mjs';

const { server, open } = await startFlows();

// The walk-through falls later today, and "today" must hold while the tests run.
const endOfToday = await endOfTodayWithAtLeast(2 * MINUTE);
const now = Date.now();
const lead = await signInUser(server, 'lena@example.com', 'Lena Lead');
const soon = now + Math.min(HOUR, (endOfToday - now) / 2);
const { eventId } = await seedEvent(server, lead.token, {
  meta: { title: 'Harbour Gala', start: now + 10 * DAY, end: now + 10 * DAY + 5 * HOUR, tz: 'UTC' },
  schedule: {
    scWalk: { id: 'scWalk', title: 'Venue walk-through', start: soon, kind: 'meeting', status: 'planned' },
    scWelcome: {
      id: 'scWelcome',
      title: 'Welcome drinks',
      start: now + 10 * DAY,
      kind: 'run',
      status: 'planned',
      guestVisible: true,
    },
    scCrew: { id: 'scCrew', title: 'Crew briefing', start: now + 10 * DAY - HOUR, kind: 'run', status: 'planned' },
  },
});

test('a month entry opens the agenda; the editor creates, edits and deletes an item', async () => {
  const browser = await open(lead.token, eventId, 'schedule?v=month');
  const { page } = browser;
  const tab = (name) => page.getByRole('button', { name, exact: true });
  await page.locator('.month .d.today').getByText('Venue walk-through').waitFor();
  await checkPage(page, 'schedule-month');
  await page.locator('.month .d.today').getByText('Venue walk-through').click();
  await page.locator('.tab.on', { hasText: 'Agenda' }).waitFor();
  await page.locator('.item', { hasText: 'Venue walk-through' }).waitFor();
  await tab('Month').click();
  await page.locator('.month .d.today').getByText('Venue walk-through').click();
  await page.locator('.tab.on', { hasText: 'Agenda' }).waitFor();

  await tab('Event-Day Run Sheet').click();
  await page.getByRole('button', { name: '+ Add' }).click();
  let dialog = page.getByRole('dialog', { name: 'Add To Schedule' });
  await dialog.getByLabel('Title').fill('Sound check');
  await dialog.getByRole('button', { name: 'Save' }).click();
  await page.locator('.run', { hasText: 'Sound check' }).waitFor();

  await page.locator('.run', { hasText: 'Sound check' }).getByRole('button', { name: 'Edit' }).click();
  dialog = page.getByRole('dialog', { name: 'Edit Schedule Item' });
  await dialog.getByLabel('Title').fill('Sound and light check');
  await dialog.getByLabel('Location').fill('Main stage');
  await dialog.getByRole('button', { name: 'Save' }).click();
  await page
    .locator('.run', { hasText: 'Sound and light check' })
    .getByText('📍 Main stage', { exact: false })
    .waitFor();

  await page.locator('.run', { hasText: 'Sound and light check' }).getByRole('button', { name: 'Edit' }).click();
  const asked = answerNextDialog(page, '');
  await page.getByRole('dialog', { name: 'Edit Schedule Item' }).getByRole('button', { name: 'Delete' }).click();
  if ((await asked) !== 'Delete this schedule item?') throw new Error(`unexpected confirm: ${await asked}`);
  await page.locator('.run', { hasText: 'Sound and light check' }).waitFor({ state: 'detached' });
});

test("a guest's overview lists only the guest-visible items", async () => {
  const guest = await addMember(server, lead.token, eventId, 'gus@example.com', 'Gus Guest', 'guest');
  const browser = await open(guest.token, eventId);
  const { page } = browser;
  const schedule = page.locator('.card', { has: page.getByRole('heading', { name: 'Schedule' }) });
  await schedule.getByText('Welcome drinks').waitFor();
  await page.getByRole('heading', { name: 'Harbour Gala' }).waitFor();
  for (const hidden of ['Crew briefing', 'Venue walk-through']) {
    if (await schedule.getByText(hidden).count()) throw new Error(`${hidden} is shown to a guest`);
  }
});
