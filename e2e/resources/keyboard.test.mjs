// Rows that open something are reached with Tab and opened with Enter, as with a mouse.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startResources } from './helpers.mjs';

const { leadEvent, openPage } = await startResources();

/** Presses Tab until the focus is on a control named `name`; answers how many presses that took, or null. */
async function tabTo(page, name, limit = 80) {
  for (let presses = 1; presses <= limit; presses++) {
    await page.keyboard.press('Tab');
    const focused = await page.evaluate(() => {
      const el = document.activeElement;
      return el && ['BUTTON', 'A'].includes(el.tagName) ? el.textContent.trim() : null;
    });
    if (focused === name) return presses;
  }
  return null;
}

const PAGES = [
  ['a budget item', 'budget', 'Budget', 'Flowers', 'Edit Budget Item'],
  ['a risk', 'risks', 'Risks And Decisions', 'Storm at the pier', 'Edit Risk'],
  ['an agenda item', 'schedule?v=agenda', 'Schedule', 'Sound check', 'Edit Schedule Item'],
];

for (const [what, path, heading, name, dialog] of PAGES) {
  test(`${what} is reached with Tab and opened with Enter`, async () => {
    const start = Date.now() + 60 * 86_400_000;
    const { lead, eventId } = await leadEvent(`ann.keys.${path.slice(0, 4)}@example.com`, {
      budget: { bu1: { category: 'Decor', label: 'Flowers', planned: 500 } },
      risk: { ri1: { title: 'Storm at the pier', probability: 'high', impact: 'high', status: 'monitoring' } },
      schedule: { sc1: { title: 'Sound check', start, kind: 'rehearsal', status: 'planned' } },
    });
    const { page } = await openPage(lead.token, eventId, path, heading);
    await page.getByText(name).first().waitFor();
    assert.notEqual(await tabTo(page, name), null, `Tab never reaches ${name}`);
    await page.keyboard.press('Enter');
    await page.getByRole('dialog', { name: dialog }).waitFor();
  });
}
