// The critical path of a seeded plan, and a due time moved earlier in a second browser showing up live.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { signInUser, snapshot } from '../lib/server.mjs';
import { seedEvent } from '../lib/seed.mjs';
import { clientModel, DAY, HOUR, startFlows } from '../dashboard/env.mjs';
import { checkPage } from '../lib/browser.mjs';

const { server, open } = await startFlows();
after(async () => (await clientModel()).close());

test('the page draws the model’s chain, and a late last task makes the late line and card appear', async () => {
  const { rules } = await clientModel();
  const lead = await signInUser(server, 'lena@example.com', 'Lena Lead');
  const now = Date.now();
  const task = (title, deps, fields = {}) => ({ title, status: 'not_started', estMins: 60, deps, ...fields });
  const { eventId } = await seedEvent(server, lead.token, {
    meta: { title: 'Launch', start: now + 14 * DAY, end: now + 14 * DAY + 4 * HOUR, tz: 'UTC' },
    task: {
      taBrief: task('Write the brief', []),
      taQuote: task('Get quotes', ['taBrief']),
      taSide: task('Side errand', ['taBrief']),
      taBook: task('Book the hall', ['taQuote'], { due: now + 10 * DAY }),
    },
  });
  const state = (await snapshot(server, eventId, lead.token)).state;
  const { path } = rules.criticalPath(state, Date.now());
  assert.deepEqual(path, ['taBrief', 'taQuote', 'taBook']);

  const { page } = await open(lead.token, eventId, 'critical');
  await page.getByRole('heading', { name: 'Critical Path' }).waitFor();
  const nodes = page.locator('.cp .node');
  await nodes.first().waitFor();
  assert.deepEqual(
    await nodes.locator('b').allTextContents(),
    path.map((id) => state.task[id].title),
  );
  assert.equal(await page.getByText(/At this pace the chain finishes/).count(), 0);
  assert.equal(await page.getByText('Tasks That Cannot Finish In Time').count(), 0);
  await checkPage(page, 'critical-path');

  // The chain needs three hours from now; the last task becomes due in one.
  const other = await open(lead.token, eventId, 'task/taBook');
  const drawer = other.page.getByRole('dialog', { name: 'Book the hall' });
  await drawer
    .getByLabel('Due', { exact: true })
    .first()
    .fill(new Date(now + HOUR).toISOString().slice(0, 16));

  await page.getByText(/^At this pace the chain finishes .+ late\.$/).waitFor();
  const card = page.locator('.card', { hasText: 'Tasks That Cannot Finish In Time' });
  await card.getByText(/the work before it ends .+ after its due time\./).waitFor();
  assert.equal(await card.getByRole('link', { name: 'Book the hall' }).count(), 1);
  assert.match(await nodes.last().getAttribute('class'), /\blate\b/);
  await checkPage(page, 'critical-path-late');
});
