// The status report of a seeded wedding: the model's figures, a tasks file that parses, budget for leads only, printing.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { loadFixture } from '../../fixtures/events/index.mjs';
import { signInUser, snapshot } from '../lib/server.mjs';
import { seedEvent } from '../lib/seed.mjs';
import { addMember, clientModel, startFlows } from '../dashboard/env.mjs';
import { checkPage } from '../lib/browser.mjs';

const { server, open } = await startFlows();
after(async () => (await clientModel()).close());

/** RFC 4180: quoted fields may hold commas, line breaks and doubled quotes. */
function parseCsv(text) {
  const rows = [[]];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') field += text[i++];
      else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') (rows.at(-1).push(field), (field = ''));
    else if (c === '\n') (rows.at(-1).push(field), (field = ''), rows.push([]));
    else field += c;
  }
  rows.at(-1).push(field);
  return rows;
}

const TRICKY = 'Chairs, "gold" ones';

test('the report shows the model’s figures, exports the tasks, hides the budget from viewers and prints bare', async () => {
  const { rules } = await clientModel();
  const lead = await signInUser(server, 'lena@example.com', 'Lena Lead');
  const { message: _messages, ...wedding } = loadFixture('wedding', Date.now());
  wedding.task = { ...wedding.task, taTricky: { title: TRICKY, status: 'not_started' } };
  const { eventId } = await seedEvent(server, lead.token, wedding);
  const { state } = await snapshot(server, eventId, lead.token);

  const { page } = await open(lead.token, eventId, 'reports');
  await page.getByRole('heading', { name: `${state.meta.title} — Status Report` }).waitFor();
  const now = Date.now();
  const readiness = rules.computeReadiness(state, now);
  await page.getByText(`Event Readiness: ${readiness.score}% — ${readiness.label}`).waitFor();
  const tally = rules.taskStatusCounts(state, now);
  const counts = page.getByRole('table', { name: 'Task counts' });
  for (const [label, key] of [
    ['Completed', 'completed'],
    ['In Progress', 'in_progress'],
    ['Pending', 'pending'],
    ['Blocked', 'blocked'],
    ['Not Started', 'not_started'],
    ['Overdue', 'overdue'],
  ])
    assert.equal(
      await counts.getByRole('rowheader', { name: label }).locator('xpath=following-sibling::td[1]').textContent(),
      String(tally[key]),
      label,
    );
  const g = rules.guestSummary(state);
  await page
    .getByText(
      `Invited ${g.invited} · Accepted ${g.accepted} (${g.heads} people) · Declined ${g.declined} · Maybe ${g.maybe} · No reply ${g.waiting} · Checked in ${g.checkedIn}`,
    )
    .waitFor();
  const money = (n) => rules.formatMoney(n, state.meta.currency);
  const b = rules.budgetSummary(state);
  await page
    .getByText(
      `Total ${money(b.total)} · Committed ${money(b.committed)} · Paid ${money(b.paid)} · Outstanding ${money(b.outstanding)} · Remaining ${money(b.remaining)}`,
    )
    .waitFor();
  await checkPage(page, 'report-lead');

  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.getByRole('button', { name: 'Tasks CSV' }).click(),
  ]);
  assert.equal(download.suggestedFilename(), `${state.meta.title}-tasks.csv`);
  const rows = parseCsv(await readFile(await download.path(), 'utf8'));
  const live = Object.values(state.task).filter((t) => !t.del);
  assert.equal(rows.length, live.length + 1);
  assert.deepEqual(rows[0], [
    'Task',
    'Activity',
    'Owner',
    'Status',
    'Priority',
    'Start',
    'Due',
    'Completed',
    'Progress %',
    'Critical',
  ]);
  assert.ok(rows.every((row) => row.length === 10));
  assert.deepEqual(
    rows
      .slice(1)
      .map((row) => row[0])
      .sort(),
    live.map((t) => t.title).sort(),
  );
  assert.ok(rows.some((row) => row[0] === TRICKY));

  await page.emulateMedia({ media: 'print' });
  for (const name of ['Print / Save As PDF', 'Tasks CSV', 'Schedule CSV'])
    assert.equal(await page.getByRole('button', { name }).isVisible(), false, name);
  assert.equal(await page.getByRole('navigation').first().isVisible(), false);
  const pdf = await page.pdf();
  assert.equal(pdf.subarray(0, 5).toString(), '%PDF-');

  const viewer = await addMember(server, lead.token, eventId, 'vic@example.com', 'Vic', 'viewer');
  const seen = await open(viewer.token, eventId, 'reports');
  await seen.page.getByRole('heading', { name: 'Guest RSVP' }).waitFor();
  assert.equal(await seen.page.getByText('Budget And Payments').count(), 0);
});
