// The task list, filters, board and new-task dialog, as a coordinator uses them.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from '../lib/server.mjs';
import { HOUR, leadEvent, openAs } from './helpers.mjs';
import { checkPage } from '../lib/browser.mjs';

let server;
let lead;
let eventId;
let a;

before(async () => {
  server = await startServer();
  const now = Date.now();
  ({ lead, eventId } = await leadEvent(server, {
    activity: { acfood: { title: 'Food', icon: '🍽', order: 0 } },
    task: {
      tamenu: { title: 'Choose menu', status: 'in_progress', due: now - 2 * HOUR, activityId: 'acfood' },
      taflowers: { title: 'Order flowers', status: 'not_started', due: now - 5 * HOUR },
      tacake: { title: 'Taste cakes', status: 'completed', due: now - 9 * HOUR },
      taband: { title: 'Book band', status: 'not_started', due: now + 48 * HOUR },
    },
  }));
  a = await openAs(server, lead.token, eventId);
});

after(async () => {
  await a?.close();
  await server?.stop();
});

const rowTitles = (page) => page.locator('.list .item .t').allInnerTexts();

test('filters survive opening and closing a task; the board stays after a reload; cards move by dragging', async () => {
  const { page } = a;
  await page.evaluate(() => localStorage.removeItem('qv.tview'));
  await page.getByLabel('Status').selectOption('overdue');
  assert.deepEqual(await rowTitles(page), ['Order flowers', 'Choose menu']);
  await page.getByLabel('Search tasks').fill('menu');
  assert.deepEqual(await rowTitles(page), ['Choose menu']);

  await page.locator('.list .item', { hasText: 'Choose menu' }).click();
  const drawer = page.getByRole('dialog', { name: 'Choose menu' });
  await drawer.waitFor();
  await drawer.getByRole('button', { name: 'Close' }).click();
  await drawer.waitFor({ state: 'detached' });
  assert.equal(await page.getByLabel('Status').inputValue(), 'overdue');
  assert.equal(await page.getByLabel('Search tasks').inputValue(), 'menu');
  assert.deepEqual(await rowTitles(page), ['Choose menu']);
  assert.match(page.url(), new RegExp(`#/e/${eventId}/tasks$`));

  await page.getByRole('tab', { name: 'Task Board' }).click();
  await page.reload();
  await page.locator('.board').waitFor();
  assert.equal(await page.getByRole('tab', { name: 'Task Board' }).getAttribute('aria-selected'), 'true');

  const card = page.locator('.tcard', { hasText: 'Order flowers' });
  await card.dragTo(page.getByRole('region', { name: 'In Progress' }));
  await page.getByRole('region', { name: 'In Progress' }).locator('.tcard', { hasText: 'Order flowers' }).waitFor();
  await checkPage(page, 'tasks-board');

  await page.goto(`${server.url}/#/e/${eventId}/tasks?ids=tamenu,taflowers,taband`);
  await page.getByText('Showing 3 selected tasks').waitFor();
  assert.deepEqual(await rowTitles(page), ['Order flowers', 'Choose menu', 'Book band']);
  await page.getByRole('link', { name: 'Show all' }).click();
  await page.locator('.board').waitFor();
  assert.equal(await page.getByText(/selected task/).count(), 0);
});

test('a new task takes its suggested checklist, and a double click makes one task', async () => {
  const { page } = a;
  await page.getByRole('tab', { name: 'List' }).click();
  // From the keyboard: the first Tab offers the skip link, and "+ Task" is a few presses past it.
  await page.reload();
  await page.getByRole('button', { name: '+ Task' }).waitFor();
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Skip to content');
  await page.keyboard.press('Enter');
  let presses = 0;
  while ((await page.evaluate(() => document.activeElement?.textContent)) !== '+ Task' && presses < 10) {
    await page.keyboard.press('Tab');
    presses += 1;
  }
  assert.ok(presses <= 5, `${presses} Tab presses from the skip link to "+ Task"`);
  await page.getByRole('button', { name: '+ Task' }).click();
  const dialog = page.getByRole('dialog', { name: 'New Task' });
  await dialog.getByLabel('What needs to be done?').fill('Book photographer');
  await dialog.getByText('💡 Suggested checklist — tick what you want to add').waitFor();
  await dialog.getByRole('button', { name: 'Add All' }).click();
  await dialog.getByRole('button', { name: 'Clear' }).waitFor();
  await dialog.getByRole('button', { name: 'Create' }).dblclick();

  const drawer = page.getByRole('dialog', { name: 'Book photographer' });
  await drawer.waitFor();
  await drawer.getByText('Checklist 0/10').waitFor();
  await drawer.getByRole('checkbox', { name: 'Research photographers' }).waitFor();
  await checkPage(page, 'tasks-new-drawer');
  await drawer.getByRole('button', { name: 'Close' }).click();

  await page.getByLabel('Search tasks').fill('photographer');
  assert.deepEqual(await rowTitles(page), ['Book photographer']);
});
