// The risk register by seriousness, and a decision from a task's drawer in the
// log, whose author is whoever sent it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sendEventOps } from '../lib/server.mjs';
import { checkPage } from '../lib/browser.mjs';
import { addMember, answerNextDialog, startResources, stored, until } from './helpers.mjs';

const { server, leadEvent, openPage } = await startResources();

test('a serious risk sorts first, and a decision from a task links back to that task', async () => {
  const { lead, eventId } = await leadEvent('ann.risks@example.com', {
    task: { tacat: { title: 'Pick caterer', status: 'in_progress' } },
    risk: { rilate: { title: 'Band arrives late', probability: 'medium', impact: 'medium', status: 'monitoring' } },
  });
  const { page } = await openPage(lead.token, eventId, 'risks', 'Risks And Decisions');

  await page.getByRole('button', { name: '+ Risk' }).click();
  const form = page.getByRole('dialog', { name: 'New Risk' });
  await form.getByLabel('Risk', { exact: true }).fill('Storm at the harbour');
  await form.getByLabel('Probability').selectOption('high');
  await form.getByLabel('Impact').selectOption('high');
  await form.getByLabel('Mitigation / Plan B').fill('Move into the boat shed');
  await checkPage(page, 'resources-risk-form');
  await form.getByRole('button', { name: 'Save' }).click();
  const rows = page.locator('[data-risk] b');
  await until(() => rows.allInnerTexts(), ['Storm at the harbour', 'Band arrives late']);
  assert.equal(await page.locator('[data-risk]').first().locator('span').first().innerText(), '🔴');
  await page.locator('[data-risk]', { hasText: 'Band arrives late' }).getByText('No mitigation yet').waitFor();

  await page.goto(`${server.url}/#/e/${eventId}/task/tacat`);
  const drawer = page.getByRole('dialog', { name: 'Pick caterer' });
  const asked = answerNextDialog(page, 'Tasty Co');
  await drawer.getByRole('button', { name: 'Record Decision' }).click();
  assert.equal(await asked, 'What was decided?');
  await page.getByText('Decision recorded.').waitFor();

  await page.goto(`${server.url}/#/e/${eventId}/risks`);
  const logged = page.locator('tr', { hasText: 'Decision on Pick caterer' });
  await logged.getByText('Tasty Co').waitFor();
  assert.equal(await logged.locator('td').nth(2).innerText(), 'Ann Lead');
  await checkPage(page, 'resources-risks');
  await logged.getByRole('link', { name: 'Pick caterer' }).click();
  await page.getByRole('dialog', { name: 'Pick caterer' }).waitFor();
});

test("a decision's author is its sender, whatever the client claims", async () => {
  const { lead, eventId } = await leadEvent('ann.forge@example.com');
  const bob = await addMember(server, lead.token, eventId, 'bob.forge@example.com', 'Bob Lead', 'coordinator');
  const [result] = await sendEventOps(server, bob.token, eventId, [
    {
      op: 'put',
      kind: 'decision',
      id: 'deforged',
      data: { title: 'Venue', choice: 'Boat shed', approvedBy: lead.user.id, by: lead.user.id },
    },
  ]);
  assert.equal(result.ok, true);
  const [decision] = await stored(server, eventId, lead.token, 'decision');
  assert.deepEqual([decision.id, decision.approvedBy, decision.by], ['deforged', bob.user.id, bob.user.id]);
});
