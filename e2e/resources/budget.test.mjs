// A lead's vendor reaching the budget and the contacts, budget items with a
// receipt and their export, and two leads editing the total budget.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { checkPage } from '../lib/browser.mjs';
import { addMember, parseCsv, snapshot, startResources, stored, until } from './helpers.mjs';

const { server, leadEvent, openPage } = await startResources();

// The smallest valid PNG: one transparent pixel.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==',
  'base64',
);

const tile = (page, label) => page.locator('.stat', { hasText: label }).locator('b');

test('a vendor with a quote and a deposit shows its balance on the card, in the budget and on the contacts page', async () => {
  const { lead, eventId } = await leadEvent('ann.vendor@example.com');
  const mia = await addMember(server, lead.token, eventId, 'mia.vendor@example.com', 'Mia Member', 'member');
  const { page } = await openPage(lead.token, eventId, 'vendors', 'Vendors');

  await page.getByRole('button', { name: '+ Vendor' }).click();
  const form = page.getByRole('dialog', { name: 'Add Vendor' });
  await form.getByLabel('Business Name').fill('Harbour Kitchen');
  await form.getByLabel('Contact Person').fill('Cy Cook');
  await form.getByLabel('Phone').fill('+1 555 0100');
  await form.getByLabel('Quote').fill('4000');
  await form.getByLabel('Deposit').fill('1000');
  await form.getByLabel('Paid So Far').fill('1000');
  await checkPage(page, 'resources-vendor-form');
  await form.getByRole('button', { name: 'Save' }).click();
  await form.waitFor({ state: 'detached' });

  const card = page.locator('.card', { hasText: 'Harbour Kitchen' });
  await card.locator('b', { hasText: '$3,000' }).waitFor();
  await until(
    async () => (await stored(server, eventId, lead.token, 'vendor')).map((v) => [v.quote, v.deposit, v.paid]),
    [[4000, 1000, 1000]],
  );
  await checkPage(page, 'resources-vendors');

  await page.goto(`${server.url}/#/e/${eventId}/budget`);
  await page.getByRole('heading', { name: 'Budget', exact: true }).waitFor();
  for (const [label, amount] of [
    ['Committed', '$4,000'],
    ['Paid', '$1,000'],
    ['Outstanding', '$3,000'],
  ])
    assert.equal(await tile(page, label).innerText(), amount, label);

  await page.goto(`${server.url}/#/e/${eventId}/contacts`);
  const entry = page.locator('.card', { hasText: 'Catering' });
  await entry.getByText('Cy Cook (Harbour Kitchen)').waitFor();
  assert.equal(await entry.getByRole('link', { name: '📞 +1 555 0100' }).getAttribute('href'), 'tel:+1%20555%200100');
  await checkPage(page, 'resources-contacts');

  const other = await openPage(mia.token, eventId, 'vendors', 'Vendors');
  const seen = other.page.locator('.card', { hasText: 'Harbour Kitchen' });
  await seen.getByText('👤 Cy Cook').waitFor();
  assert.equal(await seen.getByText('Balance').count(), 0);
  assert.equal(await seen.getByText('$4,000').count(), 0);
  assert.equal(await other.page.getByRole('button', { name: '+ Vendor' }).count(), 0);
});

test('budget items add up by category, keep their receipt, and export to a CSV that reads back', async () => {
  const { lead, eventId } = await leadEvent('ann.budget@example.com');
  const { page } = await openPage(lead.token, eventId, 'budget', 'Budget');

  async function addItem(fields, receipt) {
    await page.getByRole('button', { name: '+ Item' }).click();
    const form = page.getByRole('dialog', { name: 'Add Budget Item' });
    for (const [label, value] of Object.entries(fields)) await form.getByLabel(label, { exact: true }).fill(value);
    if (receipt) await form.getByLabel('Receipt / Quote').setInputFiles(receipt);
    await form.getByRole('button', { name: 'Save' }).click();
    await form.waitFor({ state: 'detached' });
  }
  await addItem(
    {
      Category: 'Venue',
      Item: 'Hall, full day',
      Planned: '5000',
      'Actual Cost': '4500',
      Paid: '1000',
      'Payment Due': '2027-03-01T10:00',
    },
    { name: 'receipt.png', mimeType: 'image/png', buffer: PNG },
  );
  await addItem({ Category: 'Bar', Item: '=HYPERLINK("http://x.example")', Planned: '1000', 'Estimated Cost': '800' });

  const hall = () =>
    stored(server, eventId, lead.token, 'budget').then((items) => items.find((b) => b.category === 'Venue'));
  await until(async () => (await hall())?.files?.length ?? 0, 1);
  const item = await hall();
  const [file] = await stored(server, eventId, lead.token, 'file');
  assert.deepEqual([file.id, file.name, file.attach], [item.files[0], 'receipt.png', { kind: 'budget', id: item.id }]);

  const headings = page.locator('.card[data-category] h2');
  await until(() => headings.allInnerTexts(), ['Bar', 'Venue']);
  assert.match(await page.locator('.card[data-category="Venue"]').innerText(), /\$4,500 of \$5,000/);
  assert.match(await page.locator('.card[data-category="Bar"]').innerText(), /\$800 of \$1,000/);
  for (const [label, amount] of [
    ['Total Budget', '$6,000'],
    ['Committed', '$5,300'],
    ['Paid', '$1,000'],
    ['Outstanding', '$4,300'],
    ['Remaining Budget', '$700'],
  ])
    assert.equal(await tile(page, label).innerText(), amount, label);

  await page.locator('tr', { hasText: 'Hall, full day' }).click();
  const edit = page.getByRole('dialog', { name: 'Edit Budget Item' });
  await edit.getByRole('link', { name: '📎 receipt.png' }).waitFor();
  await checkPage(page, 'resources-budget-item');
  await edit.getByLabel('Close').click();
  await checkPage(page, 'resources-budget');

  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.getByRole('button', { name: 'Export' }).click(),
  ]);
  assert.equal(download.suggestedFilename(), 'budget.csv');
  const rows = parseCsv(await readFile(await download.path(), 'utf8'));
  assert.deepEqual(rows, [
    ['Category', 'Item', 'Planned', 'Estimate', 'Actual', 'Paid', 'Due'],
    ['Bar', `'=HYPERLINK("http://x.example")`, '1000', '800', '', '', ''],
    ['Venue', 'Hall, full day', '5000', '', '4500', '1000', '2027-03-01'],
  ]);
});

test("a lead who passes through the total budget without changing it leaves another lead's newer value", async () => {
  const { lead, eventId } = await leadEvent('ann.total@example.com', { meta: { budgetTotal: 10000 } });
  const bob = await addMember(server, lead.token, eventId, 'bob.total@example.com', 'Bob Lead', 'coordinator');
  const b = await openPage(bob.token, eventId, 'budget', 'Budget');
  const a = await openPage(lead.token, eventId, 'budget', 'Budget');

  await a.page.getByLabel('Total Budget').fill('20000');
  await a.page.getByLabel('Total Budget').press('Tab');
  const meta = async () => (await snapshot(server, eventId, lead.token)).state.meta;
  await until(async () => (await meta()).budgetTotal, 20000);
  await until(() => tile(b.page, 'Total Budget').innerText(), '$20,000');

  assert.equal(await b.page.getByLabel('Total Budget').inputValue(), '10000');
  await b.page.getByLabel('Total Budget').focus();
  await b.page.keyboard.press('Tab');
  // Bob's next real change travels after anything his pass through the total might have sent.
  await b.page.getByLabel('Currency').fill('eur');
  await b.page.getByLabel('Currency').press('Tab');
  await until(async () => (await meta()).currency, 'EUR');
  assert.equal((await meta()).budgetTotal, 20000);
});
