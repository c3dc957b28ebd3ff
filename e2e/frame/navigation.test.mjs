// Navigation by role, the page switch's "Page not found.", and the narrow
// window's bottom bar with its "More" sheet.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { checkPage, launchBrowser, NARROW, useToken, WIDE } from '../lib/browser.mjs';
import { addMember, createEvent, signIn, startServer } from './env.mjs';

const ALL = [
  'Dashboard',
  'My Day',
  'Tasks',
  'Schedule',
  'Chat',
  'Announcements',
  'Notifications',
  'People',
  'Guests',
  'Vendors',
  'Budget',
  'Contacts',
  'Files',
  'Critical Path',
  'Risks And Decisions',
  'Activity Feed',
  'Reports',
  'Ask Quorvel',
  'Feedback',
  'Settings',
];
const NINE = [
  'Dashboard',
  'My Day',
  'Tasks',
  'Schedule',
  'Chat',
  'Announcements',
  'Notifications',
  'Contacts',
  'Settings',
];

let server;
let eventId;
const tokens = {};
before(async () => {
  server = await startServer();
  tokens.admin = await signIn(server, 'admin@example.org', 'Ada Admin');
  eventId = await createEvent(server, tokens.admin);
});
after(async () => server?.stop());

async function sideRows(page) {
  const side = page.getByRole('navigation', { name: 'Event navigation' });
  await side.waitFor();
  const rows = await side.locator('a.nav').allInnerTexts();
  return rows.map((r) => r.trim()).filter((r) => r !== 'All My Events');
}

test('each role sees its navigation rows', async () => {
  const expected = { admin: ALL, vendor: ALL.filter((l) => l !== 'Budget'), guest: NINE, viewer: NINE };
  for (const role of ['vendor', 'guest', 'viewer']) {
    tokens[role] = (await addMember(server, tokens.admin, eventId, `${role}@example.org`, `Val ${role}`, role)).token;
  }
  for (const [role, rows] of Object.entries(expected)) {
    const { page, close } = await launchBrowser({ viewport: WIDE });
    try {
      await useToken(page, `${server.url}/#/e/${eventId}/`, tokens[role]);
      assert.deepEqual(await sideRows(page), rows, role);
      assert.equal(await page.locator('a.nav.on').innerText(), 'Dashboard');
      assert.equal(await page.locator('a.nav.on').getAttribute('aria-current'), 'page');
    } finally {
      await close();
    }
  }
});

test('an unknown page key shows "Page not found." inside the frame; the task route marks Tasks', async () => {
  const { page, close } = await launchBrowser({ viewport: WIDE });
  try {
    await useToken(page, `${server.url}/#/e/${eventId}/no-such-page`, tokens.admin);
    await page.getByText('Page not found.').waitFor();
    assert.equal(await page.locator('.empty').innerText(), 'Page not found.');
    assert.equal((await sideRows(page)).length, 20);
    await checkPage(page, 'page-not-found');
    await page.evaluate((id) => (location.hash = `#/e/${id}/task/nothing`), eventId);
    await page.locator('a.nav.on', { hasText: 'Tasks' }).waitFor();
  } finally {
    await close();
  }
});

test('a narrow window has the bottom bar and the "More" sheet', async () => {
  const { page, close } = await launchBrowser({ viewport: NARROW });
  try {
    await useToken(page, `${server.url}/#/e/${eventId}/no-such-page`, tokens.admin);
    const bar = page.getByRole('navigation', { name: 'Main' });
    await bar.waitFor();
    assert.equal(await page.getByRole('navigation', { name: 'Event navigation' }).isVisible(), false);
    assert.deepEqual(
      (await bar.locator('a, button').allInnerTexts()).map((t) => t.trim()),
      ['Home', 'Tasks', 'Schedule', 'Chat', 'More'],
    );
    await checkPage(page, 'event-frame');

    await bar.getByRole('button', { name: 'More' }).click();
    const sheet = page.getByRole('dialog', { name: 'More' });
    await sheet.waitFor();
    const tiles = (await sheet.locator('a.item').allInnerTexts()).map((t) => t.trim());
    assert.deepEqual(tiles, [
      ...ALL.filter((l) => !['Dashboard', 'Tasks', 'Schedule', 'Chat'].includes(l)),
      'All My Events',
    ]);
    assert.equal(await bar.getByRole('button', { name: 'More' }).getAttribute('class'), 'on');
    assert.match(page.url(), /no-such-page$/);
    await checkPage(page, 'more-sheet');

    await sheet.getByRole('link', { name: 'Settings' }).click();
    await sheet.waitFor({ state: 'detached' });
    assert.match(page.url(), new RegExp(`#/e/${eventId}/settings$`));

    await bar.getByRole('button', { name: 'More' }).click();
    await sheet.waitFor();
    await page.keyboard.press('Escape');
    await sheet.waitFor({ state: 'detached' });
    await bar.getByRole('link', { name: 'Home' }).click();
    assert.equal(await bar.locator('a.on').innerText(), 'Home');
  } finally {
    await close();
  }
});

test('the layout turns narrow at 860 px; larger text, high contrast and printing', async () => {
  const { page, close } = await launchBrowser({ viewport: { width: 861, height: 860 } });
  try {
    await useToken(page, `${server.url}/#/e/${eventId}/no-such-page`, tokens.admin);
    const side = page.getByRole('navigation', { name: 'Event navigation' });
    const bar = page.getByRole('navigation', { name: 'Main' });
    await side.waitFor();
    assert.equal(await bar.isVisible(), false);
    await page.setViewportSize({ width: 860, height: 860 });
    await bar.waitFor();
    assert.equal(await side.isVisible(), false);

    await page.setViewportSize(WIDE);
    await page.evaluate(() => {
      localStorage.setItem('qv.big', '1');
      localStorage.setItem('qv.hc', '1');
    });
    await page.reload();
    await side.waitFor();
    const looks = await page.evaluate(() => ({
      classes: document.body.className,
      font: getComputedStyle(document.body).fontSize,
      side: document.querySelector('.side').getBoundingClientRect().width,
      muted: getComputedStyle(document.querySelector('.main .muted')).color,
      background: getComputedStyle(document.body).backgroundColor,
    }));
    assert.deepEqual(looks, {
      classes: 'big hc',
      font: '18px',
      side: 248,
      muted: 'rgb(230, 238, 246)',
      background: 'rgb(1, 31, 54)',
    });
    await checkPage(page, 'big-contrast');

    await page.emulateMedia({ media: 'print' });
    assert.equal(await side.isVisible(), false);
    assert.equal(await page.locator('.conn').isVisible(), false);
    assert.equal(await page.getByText('Page not found.').isVisible(), true);
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(255, 255, 255)');
  } finally {
    await close();
  }
});
