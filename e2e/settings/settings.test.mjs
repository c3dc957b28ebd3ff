// The settings page with the real service: the event's details and policy
// (leads), my notifications, the calendar feed, the export, leaving, reuse and deletion.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { addMember, api, sendEventOps, signInUser, snapshot } from '../lib/server.mjs';
import { seedEvent } from '../lib/seed.mjs';
import { checkPage, launchBrowser, useToken } from '../lib/browser.mjs';
import { answerNextDialog, clientModel, DAY, HOUR, startFlows, until } from '../dashboard/env.mjs';

const { server, open } = await startFlows();
after(async () => (await clientModel()).close());

// 18:30 UTC is the next day's 03:30 in Tokyo: every time shown moves.
const START = Date.UTC(new Date().getUTCFullYear() + 1, 4, 14, 18, 30);

async function leadEvent(email, title = 'Harbour Gala') {
  const lead = await signInUser(server, email, 'Ann Lead');
  const { eventId } = await seedEvent(server, lead.token, {
    meta: { title, type: 'Gala', start: START, end: START + 5 * HOUR, tz: 'UTC' },
  });
  return { lead, eventId };
}

const meta = async (token, eventId) => (await snapshot(server, eventId, token)).state.meta;

/** Fills a field and leaves it, as a person tabbing on. */
async function fillAndLeave(page, label, text) {
  await page.getByLabel(label, { exact: true }).fill(text);
  await page.getByLabel(label, { exact: true }).press('Tab');
}

/** Event sockets that can be cut (the open ones closed, new ones refused) and let through again. */
async function switchableSockets(page) {
  let cut = false;
  const open = new Set();
  await page.routeWebSocket(/\/api\//, (ws) => {
    if (cut) return ws.close({ code: 1006 });
    ws.connectToServer();
    open.add(ws);
  });
  return async (on) => {
    cut = on;
    if (!on) return;
    for (const ws of open) await ws.close({ code: 1006 });
    open.clear();
  };
}

/** Every operation the page sends on its event socket. */
function sentOps(page) {
  const ops = [];
  page.on('websocket', (ws) =>
    ws.on('framesent', ({ payload }) => {
      const message = JSON.parse(String(payload));
      if (message.t === 'ops') ops.push(...message.ops);
    }),
  );
  return ops;
}

test('a lead renames the event, is refused an unknown zone, moves every time with a known one and sets the policy', async () => {
  const { rules } = await clientModel();
  const { lead, eventId } = await leadEvent('ann.details@example.com');
  const { page } = await open(lead.token, eventId, 'settings');
  const ops = sentOps(page);
  await page.getByRole('heading', { name: 'Settings' }).waitFor();
  await checkPage(page, 'settings-lead');

  await fillAndLeave(page, 'Name', 'Harbour Gala 2027');
  await until(async () => (await meta(lead.token, eventId)).title, 'Harbour Gala 2027');

  await fillAndLeave(page, 'Time Zone', 'Mars/Olympus');
  assert.equal(await page.getByRole('alert').innerText(), 'Enter a time-zone name such as Europe/Paris.');
  await fillAndLeave(page, 'Time Zone', 'Asia/Tokyo');
  await page.getByRole('alert').waitFor({ state: 'detached' });
  await until(async () => (await meta(lead.token, eventId)).tz, 'Asia/Tokyo');
  assert.deepEqual(
    ops.filter((op) => op.data && 'tz' in op.data).map((op) => op.data),
    [{ tz: 'Asia/Tokyo' }],
  );

  await fillAndLeave(
    page,
    'Overdue escalation: tell the activity owner after (minutes), then coordinators after (minutes)',
    '30,,90',
  );
  await page.getByRole('checkbox', { name: 'Coordinators (always for critical tasks)' }).check();
  await until(async () => (await meta(lead.token, eventId)).policy, {
    escalateAfterMins: [30, 0, 90],
    criticalBypassQuiet: true,
    completionNotify: ['owner', 'activityOwner', 'followers', 'coordinator'],
    defaultReminders: [1440, 120],
  });

  await page.getByRole('link', { name: 'Dashboard' }).first().click();
  const main = page.locator('main');
  const inTokyo = rules.formatDateTime(START, 'Asia/Tokyo');
  await main.getByText(inTokyo).first().waitFor();
  assert.ok(!(await main.innerText()).includes(rules.formatDateTime(START, 'UTC')));
  assert.equal(await page.locator('nav.side .card .small').first().innerText(), inTokyo);
});

test('"settings#notify" opens at my notifications, below the lead cards', async () => {
  const { lead, eventId } = await leadEvent('ann.anchor@example.com');
  const { page } = await open(lead.token, eventId, 'settings#notify');
  const card = page.locator('#notify');
  await card.waitFor();
  await until(() => page.evaluate(() => window.scrollY > 0), true);
  const top = await card.evaluate((el) => el.getBoundingClientRect().top);
  assert.ok(Math.abs(top) < 40, `the card starts ${top} px from the top`);
});

test("a member's page: no lead cards, preferences stored whole, the calendar feed and the export with the download key, leaving", async () => {
  const { rules } = await clientModel();
  const { lead, eventId } = await leadEvent('ann.member@example.com');
  const mia = await addMember(server, lead.token, eventId, 'mia.settings@example.com', 'Mia Member', 'member');
  await sendEventOps(server, lead.token, eventId, [
    {
      op: 'put',
      kind: 'task',
      id: 'ta1',
      data: { id: 'ta1', title: 'Book the band', ownerId: mia.user.id, due: START - 20 * DAY },
    },
    {
      op: 'put',
      kind: 'task',
      id: 'ta2',
      data: { id: 'ta2', title: 'Print menus', ownerId: mia.user.id, due: START - 3 * DAY },
    },
    {
      op: 'put',
      kind: 'task',
      id: 'ta3',
      data: { id: 'ta3', title: 'Sign the venue', ownerId: lead.user.id, due: START - 9 * DAY },
    },
  ]);
  const browser = await launchBrowser();
  after(() => browser.close());
  const { page } = browser;
  const cutSockets = await switchableSockets(page);
  await useToken(page, server.url, mia.token);
  await page.goto(`${server.url}/#/e/${eventId}/settings`);
  await page.getByRole('heading', { name: 'Settings' }).waitFor();
  assert.deepEqual(await page.locator('h2').allInnerTexts(), [
    'My Notifications for this event',
    'Calendar',
    'Display',
    'Your Data',
  ]);
  await checkPage(page, 'settings-member');

  const savedOnAccount = page.waitForRequest((r) => r.url().endsWith('/api/me') && r.method() === 'PATCH');
  await page.getByRole('checkbox', { name: 'Overdue' }).uncheck();
  const prefs = {
    ...rules.DEFAULT_NOTIFICATION_PREFS,
    tasks: { ...rules.DEFAULT_NOTIFICATION_PREFS.tasks, overdue: false },
  };
  assert.deepEqual((await savedOnAccount).postDataJSON(), { prefs });
  await until(async () => (await snapshot(server, eventId, mia.token)).state.member[mia.user.id].prefs, prefs);

  const feed = await page.getByLabel('Calendar link').inputValue();
  assert.ok(!feed.includes(mia.token) && !feed.includes(mia.downloadKey), feed);
  const ics = await fetch(feed);
  assert.equal(ics.status, 200);
  assert.match(ics.headers.get('content-type'), /^text\/calendar/);
  const lines = (await ics.text()).replace(/\r\n[ \t]/g, '').split('\r\n');
  assert.equal(lines[0], 'BEGIN:VCALENDAR');
  assert.equal(lines.filter((l) => l === 'BEGIN:VEVENT').length, lines.filter((l) => l === 'END:VEVENT').length);
  const summaries = lines.filter((l) => l.startsWith('SUMMARY:')).map((l) => l.slice('SUMMARY:'.length));
  assert.deepEqual(summaries.filter((s) => s.startsWith('Due: ')).sort(), ['Due: Book the band', 'Due: Print menus']);
  assert.equal(
    await page.getByRole('link', { name: 'Open In Calendar' }).getAttribute('href'),
    feed.replace(/^http:/, 'webcal:'),
  );

  const exportHref = await page.getByRole('link', { name: 'Export Everything I Can See (JSON)' }).getAttribute('href');
  const exportLink = new URL(exportHref, server.url);
  assert.equal(exportLink.searchParams.get('token'), mia.downloadKey);
  const exported = await fetch(exportLink);
  assert.equal(exported.status, 200);
  assert.deepEqual(Object.keys((await exported.json()).state.task).sort(), ['ta1', 'ta2', 'ta3']);

  // Leaving needs the service's answer: offered only while connected.
  const leave = page.getByRole('button', { name: 'Leave Event' });
  await cutSockets(true);
  await until(() => leave.isDisabled(), true);
  await cutSockets(false);
  await page.evaluate(() => window.dispatchEvent(new Event('online')));
  await until(() => leave.isDisabled(), false);
  const asked = answerNextDialog(page, '');
  await leave.click();
  assert.equal(await asked, 'Leave this event?');
  await page.waitForURL((url) => url.hash === '#/');
  await until(async () => Object.keys((await snapshot(server, eventId, lead.token)).state.member), [lead.user.id]);
});

test('a lead keeps the plan as a template, duplicates the event, and deletes the copy only with its name typed', async () => {
  const { lead, eventId } = await leadEvent('ann.reuse@example.com', 'Winter Ball');
  const { page } = await open(lead.token, eventId, 'settings#copy');
  await page.locator('#copy').waitFor();

  const named = answerNextDialog(page, 'Ball Plan');
  await page.getByRole('button', { name: 'Save As My Template' }).click();
  await named;
  await page.getByText('Saved to My Templates.').waitFor();
  await page.goto(`${server.url}/#/new`);
  await page.getByRole('button', { name: '⭐ Ball Plan My template' }).waitFor();

  await page.goto(`${server.url}/#/e/${eventId}/settings#copy`);
  await page.getByRole('button', { name: 'Duplicate Event' }).click();
  await page.getByText('New event created.').waitFor();
  await page.waitForURL((url) => /^#\/e\/[^/]+\/$/.test(url.hash) && !url.hash.includes(eventId));
  const copyId = decodeURIComponent(new URL(page.url()).hash.split('/')[2]);
  await page.locator('nav.side').getByText('Winter Ball (Copy)').waitFor();
  const copy = await meta(lead.token, copyId);
  assert.deepEqual([copy.start, copy.end, copy.tz], [START + 365 * DAY, START + 365 * DAY + 5 * HOUR, 'UTC']);

  await page.goto(`${server.url}/#/e/${copyId}/settings`);
  const del = page.getByRole('button', { name: 'Delete Event' });
  for (const wrong of ['winter ball (copy)', 'Winter Ball']) {
    const asked = answerNextDialog(page, wrong);
    await del.click();
    assert.equal(await asked, 'Type the event name to delete it for everyone: Winter Ball (Copy)');
  }
  assert.equal((await api(server, 'GET', '/api/overview', { token: lead.token })).body.length, 2);
  answerNextDialog(page, 'Winter Ball (Copy)');
  await del.click();
  await page.waitForURL((url) => url.hash === '#/');
  const left = (await api(server, 'GET', '/api/overview', { token: lead.token })).body;
  assert.deepEqual(
    left.map((e) => e.id),
    [eventId],
  );
});
