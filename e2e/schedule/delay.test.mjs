// A lead delays an item with a chain behind it; a second browser sees the new times.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { signInUser } from '../lib/server.mjs';
import { seedEvent } from '../lib/seed.mjs';
import { addMember, DAY, HOUR, MINUTE, startFlows, shownTime } from '../dashboard/env.mjs';
import { checkPage, NARROW, WIDE } from '../lib/browser.mjs';

const { server, open } = await startFlows();

test('the preview lists every item that moves, and the service moves them', async () => {
  const at = Math.ceil((Date.now() + 3 * HOUR) / (15 * MINUTE)) * 15 * MINUTE;
  const item = (id, title, start, more = {}) => ({ id, title, start, kind: 'run', status: 'planned', ...more });
  const lead = await signInUser(server, 'lena@example.com', 'Lena Lead');
  const { eventId } = await seedEvent(server, lead.token, {
    meta: { title: 'Harbour Gala', start: at, end: at + 6 * HOUR, tz: 'UTC' },
    task: {
      taSound: { id: 'taSound', title: 'Sound check', due: at + DAY },
      taBand: { id: 'taBand', title: 'Band warm-up', due: at + DAY, deps: ['taSound'] },
    },
    schedule: {
      scCeremony: item('scCeremony', 'Ceremony', at),
      scPhotos: item('scPhotos', 'Family photos', at + HOUR, { after: 'scCeremony' }),
      scToasts: item('scToasts', 'Toasts', at + 2 * HOUR, { after: 'scCeremony', taskId: 'taSound' }),
      scBand: item('scBand', 'First dance', at + 3 * HOUR, { taskId: 'taBand' }),
      scBar: item('scBar', 'Last orders', at + 4 * HOUR),
      scBus: item('scBus', 'Shuttle:https://buses.example.com/harbour-gala/late-night-return-timetable', at + 5 * HOUR),
    },
  });
  const max = await addMember(server, lead.token, eventId, 'max@example.com', 'Max Member', 'member');
  const leadView = await open(lead.token, eventId, 'schedule');
  const maxView = await open(max.token, eventId, 'schedule?v=agenda');
  const page = leadView.page;
  const row = (p, title) => p.locator('.run').filter({ has: p.locator('b', { hasText: new RegExp(`^${title}$`) }) });
  const entry = (p, title) =>
    p.locator('.item').filter({ has: p.locator('.t', { hasText: new RegExp(`^${title}$`) }) });

  await row(page, 'Ceremony').waitFor();
  await checkPage(page, 'run-sheet');
  await checkPage(maxView.page, 'agenda');
  // On a phone the actions go under the title instead of covering it.
  await page.setViewportSize(NARROW);
  for (const title of ['Ceremony', 'Shuttle:https://buses.example.com/harbour-gala/late-night-return-timetable']) {
    const name = await row(page, title).locator('b').first().boundingBox();
    const actions = await row(page, title).getByRole('button', { name: 'Delay…' }).boundingBox();
    assert.ok(
      actions.y >= name.y + name.height,
      `${title}: actions at ${actions.y}, title ends at ${name.y + name.height}`,
    );
  }
  await page.setViewportSize(WIDE);

  await row(page, 'Ceremony').getByRole('button', { name: 'Delay…' }).click();
  const dialog = page.getByRole('dialog', { name: 'Delay "Ceremony"' });
  await dialog.getByText('4 items will move').waitFor();
  await dialog.getByRole('button', { name: '+30 min' }).click();
  const moving = { Ceremony: at, 'Family photos': at + HOUR, Toasts: at + 2 * HOUR, 'First dance': at + 3 * HOUR };
  for (const [title, from] of Object.entries(moving)) {
    const line = dialog.locator('.row', { hasText: title });
    assert.equal(await line.locator('.muted').innerText(), `${shownTime(from)} → ${shownTime(from + 30 * MINUTE)}`);
  }
  await checkPage(page, 'delay-preview');
  await dialog.getByRole('button', { name: 'Apply And Notify' }).click();
  await page.locator('.toast.ok', { hasText: 'Moved 4 item(s).' }).waitFor();
  await dialog.waitFor({ state: 'detached' });

  for (const [title, from] of Object.entries(moving)) {
    await row(page, title)
      .getByText(shownTime(from + 30 * MINUTE), { exact: true })
      .waitFor();
    await entry(maxView.page, title)
      .getByText(shownTime(from + 30 * MINUTE), { exact: true })
      .waitFor();
  }
  await row(page, 'Last orders')
    .getByText(shownTime(at + 4 * HOUR), { exact: true })
    .waitFor();
  await row(page, 'Ceremony').getByText('+30 min').waitFor();
  await maxView.page.getByRole('button', { name: 'Event-Day Run Sheet' }).click();
  await row(maxView.page, 'Toasts')
    .getByText(shownTime(at + 2.5 * HOUR), { exact: true })
    .waitFor();
});
