// Approval between a team member and a coordinator, what a viewer sees, and
// activities with a non-lead owner.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from '../lib/server.mjs';
import { addMember, answerNextDialog, leadEvent, openAs, patchRecords } from './helpers.mjs';
import { checkPage } from '../lib/browser.mjs';

let server;
let eventId;
let a;
let b;
let v;
let bob;

before(async () => {
  server = await startServer();
  const seeded = await leadEvent(server, { task: { taprog: { title: 'Print programmes', status: 'not_started' } } });
  eventId = seeded.eventId;
  bob = await addMember(server, seeded.lead.token, eventId, 'bob@example.com', 'Bob Member', 'member');
  const vera = await addMember(server, seeded.lead.token, eventId, 'vera@example.com', 'Vera Viewer', 'viewer');
  // Bob owns the task and Ann approves it; Vera only follows it (a viewer sees only tasks she is part of).
  await patchRecords(server, seeded.lead.token, eventId, [
    {
      kind: 'task',
      id: 'taprog',
      data: { ownerId: bob.user.id, needsApproval: true, approverId: seeded.lead.user.id, followers: [vera.user.id] },
    },
  ]);
  a = await openAs(server, seeded.lead.token, eventId);
  b = await openAs(server, bob.token, eventId);
  v = await openAs(server, vera.token, eventId);
});

after(async () => {
  for (const browser of [a, b, v]) await browser?.close();
  await server?.stop();
});

async function openTask(page, title) {
  await page.locator('.list .item', { hasText: title }).click();
  const drawer = page.getByRole('dialog', { name: title });
  await drawer.waitFor();
  return drawer;
}

test('completion waits for approval, changes can be requested, and approval completes it', async () => {
  const bDrawer = await openTask(b.page, 'Print programmes');
  await bDrawer.getByRole('button', { name: '▶ Start' }).click();
  await bDrawer.getByRole('button', { name: '✓ Mark Complete' }).click();
  await b.page.getByText('Marked done and sent for approval.').waitFor();
  await bDrawer.getByText('Awaiting Approval', { exact: true }).waitFor();
  assert.equal(await bDrawer.getByText('Approval Required').count(), 0);

  const aDrawer = await openTask(a.page, 'Print programmes');
  await aDrawer.getByText('Approval Required').waitFor();
  await aDrawer.getByText('Marked completed by Bob Member. Review the checklist and proof below.').waitFor();
  const asked = answerNextDialog(a.page, 'Use the gold paper');
  await aDrawer.getByRole('button', { name: 'Request Changes' }).click();
  assert.equal(await asked, 'What needs to change?');
  await aDrawer.getByText('In Progress', { exact: true }).waitFor();
  await aDrawer.getByRole('tab', { name: 'History' }).click();
  await aDrawer.getByRole('cell', { name: 'Use the gold paper' }).waitFor();
  await aDrawer.getByRole('tab', { name: 'Details' }).click();

  await bDrawer.getByText('In Progress', { exact: true }).waitFor();
  await bDrawer.getByRole('button', { name: '✓ Mark Complete' }).click();
  await b.page.getByText('Marked done and sent for approval.').first().waitFor();
  await aDrawer.getByRole('button', { name: 'Approve' }).click();
  await aDrawer.getByText('Completed', { exact: true }).waitFor();
  await aDrawer.getByRole('button', { name: 'Reopen' }).waitFor();
  await bDrawer.getByText('Completed', { exact: true }).waitFor();
  assert.equal(await bDrawer.getByText('Approval Required').count(), 0);
  await checkPage(a.page, 'tasks-approved');

  const vDrawer = await openTask(v.page, 'Print programmes');
  assert.equal(await vDrawer.getByRole('button', { name: 'Reopen' }).count(), 0);
  assert.equal(await vDrawer.getByRole('button', { name: 'Follow' }).count(), 0);
  assert.equal(await vDrawer.getByRole('heading', { name: 'Print programmes' }).count(), 1);
  await vDrawer.getByRole('button', { name: 'Close' }).click();
  for (const page of [a.page, b.page]) await page.getByRole('button', { name: 'Close' }).click();
});

test('activities: create one, open its tasks and chat; its non-lead owner edits without owner picker or Delete', async () => {
  const { page } = a;
  await page.getByRole('tab', { name: 'Activities' }).click();
  await page.getByRole('button', { name: '+ Activity' }).click();
  const editor = page.getByRole('dialog', { name: 'New Activity' });
  await editor.getByLabel('Name').fill('Catering');
  await editor.getByRole('button', { name: 'Save' }).click();
  const card = page.locator('.card', { hasText: 'Catering' });
  await card.waitFor();
  await card.getByRole('button', { name: 'Edit' }).click();
  const edit = page.getByRole('dialog', { name: 'Edit Activity' });
  await edit.getByLabel('Activity Owner').selectOption({ label: 'Bob Member' });
  await edit.getByRole('button', { name: 'Save' }).click();
  await card.getByText('Owner: Bob Member').waitFor();

  const chat = await card.getByRole('link', { name: 'Chat' }).getAttribute('href');
  assert.match(chat, new RegExp(`^#/e/${eventId}/chat/act%3Aac`));
  await card.getByRole('button', { name: 'Tasks' }).click();
  await page.getByLabel('Activity').waitFor();
  assert.equal(await page.getByLabel('Activity').locator('option:checked').innerText(), '📌 Catering');
  assert.equal(await page.evaluate(() => localStorage.getItem('qv.tview')), 'list');
  await page.getByText('No tasks match.').waitFor();

  await b.page.getByRole('tab', { name: 'Activities' }).click();
  const bCard = b.page.locator('.card', { hasText: 'Catering' });
  await bCard.getByRole('button', { name: 'Edit' }).click();
  const bEdit = b.page.getByRole('dialog', { name: 'Edit Activity' });
  await bEdit.getByLabel('Name').waitFor();
  assert.equal(await bEdit.getByLabel('Activity Owner').count(), 0);
  assert.equal(await bEdit.getByRole('button', { name: 'Delete' }).count(), 0);
  await bEdit.getByLabel('Name').fill('Catering & Bar');
  await bEdit.getByRole('button', { name: 'Save' }).click();
  await page.getByRole('tab', { name: 'Activities' }).click();
  await page.locator('.card', { hasText: 'Catering & Bar' }).getByText('Owner: Bob Member').waitFor();
  await checkPage(page, 'tasks-activities');
});
