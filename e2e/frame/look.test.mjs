// How the pages of a seeded wedding are drawn, measured in Chromium: words kept whole, inline
// spacing that reaches the page, one-row controls, link-like rows that do not look like links,
// and table headings printed in black.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadFixture } from '../../fixtures/events/index.mjs';
import { addMember, sendEventOps, signInUser } from '../lib/server.mjs';
import { seedEvent } from '../lib/seed.mjs';
import { NARROW, WIDE, screenshot } from '../lib/browser.mjs';
import { overflowingBoxes, splitWords } from '../lib/layout.mjs';
import { startFlows } from '../dashboard/env.mjs';

const { server, open } = await startFlows();
const lead = await signInUser(server, 'lena@example.com', 'Lena Lead');
const wedding = loadFixture('wedding', Date.now());
delete wedding.message;
const { eventId } = await seedEvent(server, lead.token, {
  ...wedding,
  feedback: { fbLena: { rating: 4, went_well: 'The venue' } },
});
// A notification for the inbox: a member hands the lead a task.
const bob = await addMember(server, lead.token, eventId, 'bob@example.com', 'Bob Member', 'coordinator');
await sendEventOps(server, bob.token, eventId, [
  {
    op: 'put',
    kind: 'task',
    id: 'taRings',
    data: { id: 'taRings', title: 'Collect the rings', ownerId: lead.user.id },
  },
]);
const { page } = await open(lead.token, eventId, '');

/** Words split where they would fit, and anything drawn outside its box, each line prefixed with `where`. */
async function layoutFaults(where) {
  return [...(await splitWords(page)), ...(await overflowingBoxes(page))].map((line) => `${where}: ${line}`);
}

/** Shows the event page at `path` and waits for its heading (or other element) and a settled frame. */
async function show(path, name, role = 'heading') {
  await page.goto(`${server.url}/#/e/${eventId}/${path}`);
  await page.getByRole(role, { name }).first().waitFor({ state: 'attached' });
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

const PAGES = [
  ['', 'Activity Progress'],
  ['myday', 'Lena'],
  ['tasks', 'Tasks'],
  ['schedule', 'Schedule'],
  ['schedule?v=month', 'Schedule'],
  ['chat', 'Chat'],
  ['announcements', 'Announcements'],
  ['notifications', 'Notifications'],
  ['people', 'People'],
  ['guests', 'Guests'],
  ['vendors', 'Vendors'],
  ['budget', 'Budget'],
  ['contacts', 'Contacts'],
  ['files', 'Files'],
  ['critical', 'Critical Path'],
  ['risks', 'Risks And Decisions'],
  ['feed', 'Activity Feed'],
  ['reports', 'Reports'],
  ['assistant', 'Ask Quorvel'],
  ['feedback', 'Feedback And Lessons Learned'],
  ['settings', 'Calendar'],
  ['task/taCake', 'Order the cake', 'dialog'],
];

test('no word of any page is split across lines where it would fit whole, and nothing runs out of its box, at 390 and 1280 pixels', async () => {
  const found = [];
  for (const viewport of [NARROW, WIDE]) {
    await page.setViewportSize(viewport);
    for (const [path, name, role] of PAGES) {
      await show(path, name, role);
      found.push(...(await layoutFaults(`${viewport.width}px ${path || 'dashboard'}`)));
    }
    await show('task/taCake', 'Order the cake', 'dialog');
    await page.getByRole('tab', { name: 'Task Chat' }).click();
    await page.getByRole('button', { name: 'Send' }).waitFor();
    found.push(...(await layoutFaults(`${viewport.width}px task chat`)));
  }
  await page.setViewportSize(NARROW);
  await show('', 'Activity Progress');
  await page.getByRole('button', { name: 'More' }).click();
  await page.getByRole('link', { name: 'Announcements' }).last().waitFor();
  await screenshot(page, 'look-more-390');
  found.push(...(await layoutFaults('390px More menu')));
  await page.setViewportSize(WIDE);
  assert.deepEqual(found, []);
});

test('inline lengths reach the page: 14 px between cards, the feedback name column, the month grid', async () => {
  const cases = [
    ['assistant', 'Ask Quorvel', '.main .col', 'rowGap', '14px'],
    ['critical', 'Critical Path', '.main .col', 'rowGap', '14px'],
    ['reports', 'Reports', '.main .col', 'rowGap', '14px'],
    ['feedback', 'Feedback And Lessons Learned', '.main .col', 'rowGap', '14px'],
    ['feedback', 'Team Feedback', '.card .row > b', 'width', '120px'],
    ['schedule?v=month', 'Schedule', '.month', 'minWidth', '640px'],
  ];
  for (const [path, heading, selector, property, value] of cases) {
    await show(path, heading);
    const drawn = await page
      .locator(selector)
      .first()
      .evaluate((el, p) => getComputedStyle(el)[p], property);
    assert.equal(drawn, value, `${path} ${selector} ${property}`);
  }
});

test('the assistant keeps its box and "Ask" on one row and its "Open These Tasks" link small', async () => {
  await show('assistant', 'Ask Quorvel');
  const box = page.getByRole('textbox', { name: 'Question' });
  const ask = page.getByRole('button', { name: 'Ask', exact: true });
  const [boxAt, askAt] = [await box.boundingBox(), await ask.boundingBox()];
  assert.ok(Math.abs(boxAt.y + boxAt.height / 2 - (askAt.y + askAt.height / 2)) < 2, 'the box and "Ask" share a row');
  await box.fill('What is overdue?');
  await ask.click();
  const answer = page.getByRole('region', { name: 'Answer' });
  const link = answer.getByRole('link', { name: 'Open These Tasks' });
  const [cardAt, linkAt] = [await answer.boundingBox(), await link.boundingBox()];
  assert.ok(linkAt.width < cardAt.width / 3, `the link is ${linkAt.width}px wide in a ${cardAt.width}px card`);
});

test('room entries and inbox rows read as rows, not links: no underline, titles in the text colour', async () => {
  const looks = (locator) =>
    locator.evaluate((el) => {
      const title = el.querySelector('b, .small');
      return {
        underline: getComputedStyle(el).textDecorationLine,
        title: getComputedStyle(title).color,
        text: getComputedStyle(document.body).color,
      };
    });
  for (const [path, heading, row] of [
    ['chat', 'Chat', '.rooms a.card'],
    ['notifications', 'Notifications', 'a.notif'],
  ]) {
    await show(path, heading);
    const { underline, title, text } = await looks(page.locator(row).first());
    assert.equal(underline, 'none', path);
    assert.equal(title, text, path);
  }
});

test('printed table headings are black on white', async () => {
  await show('reports', 'Reports');
  await page.emulateMedia({ media: 'print' });
  try {
    const heading = page.getByRole('columnheader', { name: 'Activity', exact: true });
    assert.equal(await heading.evaluate((el) => getComputedStyle(el).color), 'rgb(0, 0, 0)');
  } finally {
    await page.emulateMedia({ media: null });
  }
});
