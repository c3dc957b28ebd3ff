// The planning dashboard of a seeded wedding two weeks out, checked against the client's own rules.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { loadFixture } from '../../fixtures/events/index.mjs';
import { signInUser } from '../lib/server.mjs';
import { seedEvent } from '../lib/seed.mjs';
import { clientModel, eventSnapshot, startFlows } from './env.mjs';
import { checkPage } from '../lib/browser.mjs';

const { server, open } = await startFlows();
after(async () => (await clientModel()).close());

test('readiness, the overdue factor and the seating hint match the rules', async () => {
  const { rules } = await clientModel();
  const lead = await signInUser(server, 'lena@example.com', 'Lena Lead');
  // Chat messages of the sample are between its own people; they are not needed here.
  const { message: _messages, ...wedding } = loadFixture('wedding', Date.now());
  const { eventId } = await seedEvent(server, lead.token, wedding);
  const state = await eventSnapshot(server, lead.token, eventId);
  const browser = await open(lead.token, eventId);
  const { page } = browser;

  const report = rules.computeReadiness(state, Date.now());
  await page.getByRole('heading', { name: `Why ${report.score}%?` }).waitFor();
  assert.equal(await page.locator('.ring').getAttribute('aria-label'), `Event readiness ${report.score} percent`);
  await checkPage(page, 'dashboard-planning');

  const seating = rules.findConflicts(state, Date.now()).find((c) => c.kind === 'dep');
  assert.ok(seating, 'the sample event carries the seating hint');
  await page.getByText(seating.text, { exact: true }).waitFor();

  const overdue = report.factors.find((f) => / overdue$/.test(f.label));
  assert.ok(overdue?.ids?.length, 'the sample event has overdue tasks');
  await page.locator('.factor', { hasText: overdue.label }).getByRole('link', { name: 'Show' }).click();
  await page.getByText(`Showing ${overdue.ids.length} selected task${overdue.ids.length === 1 ? '' : 's'}`).waitFor();
  assert.ok(page.url().endsWith(`/tasks?ids=${overdue.ids.slice(0, 40).join(',')}`), page.url());
  for (const id of overdue.ids) await page.getByText(state.task[id].title, { exact: true }).first().waitFor();
});
