// Feedback: a person's own rating, changed in place; a lead sees everyone's; nobody writes as someone else.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sendEventOps, signInUser, snapshot } from '../lib/server.mjs';
import { seedEvent } from '../lib/seed.mjs';
import { addMember, startFlows } from '../dashboard/env.mjs';
import { checkPage } from '../lib/browser.mjs';

const { server, open } = await startFlows();

const liveFeedback = async (token, eventId) =>
  Object.values((await snapshot(server, eventId, token)).state.feedback).filter((f) => !f.del);

test('Bob rates and changes his rating, a forged record stays Carl’s, and Ann sees both with the average', async () => {
  const ann = await signInUser(server, 'ann@example.com', 'Ann Lead');
  const { eventId } = await seedEvent(server, ann.token, { meta: { title: 'Team retreat' } });
  const bob = await addMember(server, ann.token, eventId, 'bob@example.com', 'Bob', 'member');
  const carl = await addMember(server, ann.token, eventId, 'carl@example.com', 'Carl', 'member');

  const { page } = await open(bob.token, eventId, 'feedback');
  await page.getByRole('heading', { name: 'Feedback And Lessons Learned' }).waitFor();
  assert.equal(await page.getByRole('button', { name: '5 stars' }).getAttribute('aria-pressed'), 'true');
  await page.getByRole('button', { name: '4 stars' }).click();
  await page.getByLabel('What went well?').fill('The venue, the food');
  await page.getByLabel('What should we do differently next time?').fill('Book "earlier"');
  await page.getByRole('button', { name: 'Save' }).click();
  await page.getByText('Thank you!').first().waitFor();
  await page.getByRole('button', { name: '5 stars' }).click();
  await page.getByRole('button', { name: 'Save' }).click();
  await checkPage(page, 'feedback-member');
  assert.equal(await page.getByText('Team Feedback').count(), 0);

  let records = [];
  for (let i = 0; i < 50 && records[0]?.rating !== 5; i++) records = await liveFeedback(ann.token, eventId);
  assert.equal(records.length, 1);
  assert.deepEqual(
    { by: records[0].by, rating: records[0].rating, went_well: records[0].went_well, improve: records[0].improve },
    { by: bob.user.id, rating: 5, went_well: 'The venue, the food', improve: 'Book "earlier"' },
  );

  // Carl's socket claims a record is Bob's, then tries to change Bob's own.
  const [forged, changed] = await sendEventOps(server, carl.token, eventId, [
    { op: 'put', kind: 'feedback', id: 'feForged', data: { rating: 2, by: bob.user.id, went_well: 'Nothing' } },
    { op: 'patch', kind: 'feedback', id: records[0].id, data: { rating: 1 } },
  ]);
  assert.equal(forged.ok, true);
  assert.equal(changed.ok, false);
  records = await liveFeedback(ann.token, eventId);
  assert.deepEqual(
    records.map((r) => [r.by, r.rating]).sort(),
    [
      [bob.user.id, 5],
      [carl.user.id, 2],
    ].sort(),
  );

  const lead = await open(ann.token, eventId, 'feedback');
  await lead.page.getByText('average 3.5 ★').waitFor();
  const team = lead.page.locator('.card', { hasText: 'Team Feedback' });
  await team.getByText('👍 The venue, the food').waitFor();
  await team.getByText('🔧 Book "earlier"').waitFor();
  await team.getByText('👍 Nothing').waitFor();
  assert.deepEqual((await team.locator('b').allTextContents()).sort(), ['Bob', 'Carl']);
  await checkPage(lead.page, 'feedback-lead');
});
