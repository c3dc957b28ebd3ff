// Ask Quorvel on a seeded wedding two weeks out: every rule's answer is the client model's for that state.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { loadFixture } from '../../fixtures/events/index.mjs';
import { signInUser, snapshot } from '../lib/server.mjs';
import { seedEvent } from '../lib/seed.mjs';
import { clientModel, startFlows } from '../dashboard/env.mjs';
import { checkPage } from '../lib/browser.mjs';

const { server, open } = await startFlows();
after(async () => (await clientModel()).close());

// Each rule at least once, with the tricky substring matches.
const QUESTIONS = [
  ['What should I work on today?', 'focus'],
  ['Which tasks are overdue?', 'overdue'],
  ['How late is the venue?', 'overdue'],
  ['Which template should I use?', 'overdue'],
  ['Which tasks are blocked?', 'blocked'],
  ['What is putting the event at risk?', 'readiness'],
  ['What needs to happen before catering can proceed?', 'before'],
  ["Prepare today's schedule.", 'schedule'],
  ['Who is overloaded?', 'workload'],
  ['What changed today?', 'changes'],
  ['What is the longest chain?', 'critical'],
];

test('each question gets the answer and task links of its rule, and a link opens those tasks', async () => {
  const { rules } = await clientModel();
  const lead = await signInUser(server, 'lena@example.com', 'Lena Lead');
  const { message: _messages, ...wedding } = loadFixture('wedding', Date.now());
  const { eventId } = await seedEvent(server, lead.token, wedding);
  const snap = await snapshot(server, eventId, lead.token);
  const { page } = await open(lead.token, eventId, 'assistant');
  await page.getByRole('heading', { name: 'Ask Quorvel' }).waitFor();

  const box = page.getByLabel('Question');
  for (const [question, rule] of QUESTIONS) {
    assert.equal(rules.assistantRule(question), rule, question);
    await box.fill(question);
    await box.press('Enter');
    const card = page.getByRole('region', { name: 'Answer' }).first();
    await card.getByText(`You asked: ${question}`).waitFor();
    const expected = rules.answerQuestion(snap.state, lead.user.id, question, Date.now(), snap.feed);
    assert.equal(await card.locator('b').textContent(), expected.text, question);
    assert.deepEqual(await card.locator('li').allTextContents(), expected.bullets ?? [], question);
    const link = card.getByRole('link', { name: 'Open These Tasks' });
    if (expected.ids?.length)
      assert.ok((await link.getAttribute('href')).endsWith(`/tasks?ids=${expected.ids.join(',')}`));
    else assert.equal(await link.count(), 0, question);
    assert.equal(await box.inputValue(), '');
  }
  assert.equal(await page.getByRole('region', { name: 'Answer' }).count(), QUESTIONS.length);
  await checkPage(page, 'assistant');

  // A chip asks its own text whatever the box holds.
  await box.fill('ignored');
  await page.getByRole('button', { name: 'Which tasks are overdue?' }).click();
  const overdue = rules.answerQuestion(snap.state, lead.user.id, 'Which tasks are overdue?', Date.now());
  assert.ok(overdue.ids.length > 0, 'the sample event has overdue tasks');
  const card = page.getByRole('region', { name: 'Answer' }).first();
  assert.equal(await card.locator('b').textContent(), overdue.text);
  await card.getByRole('link', { name: 'Open These Tasks' }).click();
  const topLevel = overdue.ids.filter((id) => !snap.state.task[id].parentId);
  await page.getByText(`Showing ${topLevel.length} selected task${topLevel.length === 1 ? '' : 's'}`).waitFor();
  for (const id of topLevel) await page.getByText(snap.state.task[id].title, { exact: true }).first().waitFor();
});
