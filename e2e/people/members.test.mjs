// The people page as a lead uses it: one person's open work handed over to another.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { addMember, sendEventOps, snapshot, startServer } from '../lib/server.mjs';
import { checkPage, launchBrowser, useToken } from '../lib/browser.mjs';
import { leadEvent } from '../tasks/helpers.mjs';

let server;
let lead;
let eventId;
let bob;
let carl;
let a;

before(async () => {
  server = await startServer();
  ({ lead, eventId } = await leadEvent(server, {}));
  bob = await addMember(server, lead.token, eventId, 'bob@example.com', 'Bob', 'member');
  carl = await addMember(server, lead.token, eventId, 'carl@example.com', 'Carl', 'member');
  const b = bob.user.id;
  const results = await sendEventOps(
    server,
    lead.token,
    eventId,
    [
      [
        'taflowers',
        { title: 'Order flowers', ownerId: b, status: 'in_progress', checklist: [item('c1', 'Call florist', b)] },
      ],
      ['taband', { title: 'Book band', ownerId: b, status: 'not_started' }],
      [
        'tamenus',
        {
          title: 'Print menus',
          ownerId: lead.user.id,
          status: 'not_started',
          checklist: [item('c2', 'Proofread menu', b), { ...item('c3', 'Pick paper', b), done: true }],
        },
      ],
      ['tacake', { title: 'Taste cakes', ownerId: b, status: 'completed' }],
    ].map(([id, data]) => ({ op: 'put', kind: 'task', id, data: { id, ...data } })),
  );
  assert.deepEqual(
    results.map((r) => r.ok),
    [true, true, true, true],
  );
  a = await launchBrowser();
  await useToken(a.page, server.url, lead.token);
  await a.page.goto(`${server.url}/#/e/${eventId}/people`);
});

after(async () => {
  await a?.close();
  await server?.stop();
});

function item(id, text, assignee) {
  return { id, text, assignee, done: false };
}

const row = (name) => a.page.locator('tbody tr', { has: a.page.locator('b', { hasText: new RegExp(`^${name}$`) }) });

test("Bob's open tasks and checklist items go to Carl: the preview lists them, and afterwards Bob holds none", async () => {
  const { page } = a;
  await row('Bob').getByRole('link', { name: '2' }).waitFor();
  await row('Bob').getByRole('button', { name: 'Hand Over' }).click();
  const dialog = page.getByRole('dialog', { name: "Hand Over Bob's Work" });
  await dialog.getByLabel('Who takes over?').selectOption({ label: 'Carl' });
  const preview = dialog.getByRole('list', { name: 'Work that moves' });
  assert.deepEqual(await preview.locator('li b').allInnerTexts(), ['Order flowers', 'Book band', 'Print menus']);
  const text = await preview.innerText();
  for (const moving of ['Call florist', 'Proofread menu']) assert.ok(text.includes(moving), moving);
  for (const staying of ['Taste cakes', 'Pick paper']) assert.ok(!text.includes(staying), staying);
  await checkPage(page, 'people-handover');

  await dialog.getByRole('button', { name: 'Hand Over' }).click();
  await page.getByText('Moved 2 task(s).').waitFor();
  await dialog.waitFor({ state: 'detached' });
  await row('Carl').getByRole('link', { name: '2' }).waitFor();
  await row('Bob').getByRole('link', { name: '0' }).waitFor();
  assert.equal(await row('Bob').getByRole('button', { name: 'Hand Over' }).count(), 0);

  const { state } = await snapshot(server, eventId, lead.token);
  const b = bob.user.id;
  const open = Object.values(state.task).filter((t) => !['completed', 'cancelled'].includes(t.status));
  assert.deepEqual(
    open.filter((t) => t.ownerId === b || t.checklist?.some((c) => !c.done && c.assignee === b)).map((t) => t.title),
    [],
  );
  assert.equal(state.task.taflowers.ownerId, carl.user.id);
  assert.equal(state.task.tamenus.checklist.find((c) => c.id === 'c2').assignee, carl.user.id);
  assert.equal(state.task.tamenus.checklist.find((c) => c.id === 'c3').assignee, b, 'a ticked item stays');
  assert.equal(state.task.tacake.ownerId, b, 'a completed task stays');
  await checkPage(page, 'people-lead');
});

test("Bob's away dates show on Ann's page as he saves them and go when he clears them", async () => {
  const mine = await launchBrowser();
  try {
    await useToken(mine.page, server.url, bob.token);
    await mine.page.goto(`${server.url}/#/e/${eventId}/people`);
    await mine.page.getByRole('button', { name: 'My Away Dates' }).click();
    const dialog = mine.page.getByRole('dialog', { name: 'Away Dates' });
    const from = new Date(Date.now() + 2 * 86_400_000);
    const to = new Date(Date.now() + 5 * 86_400_000);
    await dialog.getByLabel('From').fill(`${from.toISOString().slice(0, 10)}T09:00`);
    await dialog.getByLabel('To').fill(`${to.toISOString().slice(0, 10)}T18:00`);
    await checkPage(mine.page, 'people-away');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.waitFor({ state: 'detached' });

    const chip = row('Bob').getByText(/^Away /);
    const day = (d) => d.toLocaleDateString('en-US', { month: 'short', day: 'numeric', timeZone: 'UTC' });
    await chip.waitFor();
    assert.match(await chip.innerText(), new RegExp(`^Away ${day(from)}(, \\d{4})?–${day(to)}(, \\d{4})?$`));

    await mine.page.getByRole('button', { name: 'My Away Dates' }).click();
    await dialog.getByRole('button', { name: 'Clear' }).click();
    await chip.waitFor({ state: 'detached' });
  } finally {
    await mine.close();
  }
});
