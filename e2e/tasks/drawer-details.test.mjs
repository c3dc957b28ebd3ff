// The drawer's details worked by a coordinator: dates, reminders, checklist,
// responsibilities, dependencies, comments, history, duplicate and delete;
// and the status buttons under a double click.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { snapshot, startServer } from '../lib/server.mjs';
import { answerNextDialog, leadEvent, openAs, until } from './helpers.mjs';
import { checkPage } from '../lib/browser.mjs';

let server;
let lead;
let eventId;
let a;

before(async () => {
  server = await startServer();
  ({ lead, eventId } = await leadEvent(server, {
    task: {
      tavenue: { title: 'Sign venue contract', status: 'in_progress' },
      tadeco: { title: 'Plan decorations', status: 'not_started' },
      taphoto: { title: 'Hire photographer', status: 'not_started' },
    },
  }));
  a = await openAs(server, lead.token, eventId);
});

after(async () => {
  await a?.close();
  await server?.stop();
});

test('details edited in place, lists, comments, history, duplicate and delete', async () => {
  const { page } = a;
  await page.locator('.list .item', { hasText: 'Sign venue contract' }).click();
  const drawer = page.getByRole('dialog', { name: 'Sign venue contract' });
  await drawer.waitFor();

  // Due set, then cleared.
  const due = drawer.getByLabel('Due', { exact: true }).first();
  await due.fill('2031-05-04T10:30');
  await page
    .locator('.list .item', { hasText: 'Sign venue contract' })
    .getByText(/Due May 4, 2031/)
    .waitFor();
  await due.fill('');
  await page
    .locator('.list .item', { hasText: 'Sign venue contract' })
    .getByText(/Due /)
    .waitFor({ state: 'detached' });

  // Reminders keep the numbers above 0.
  const reminders = drawer.getByLabel('Reminders (minutes before due, comma separated)');
  assert.equal(await reminders.inputValue(), '1440, 120');
  await reminders.fill('60, abc, -5, 30');
  await reminders.blur();
  await until(() => reminders.inputValue(), '60, 30');

  // A checklist item added and ticked.
  await drawer.getByPlaceholder('Add checklist item').fill('Read the cancellation clause');
  await drawer.getByPlaceholder('Add checklist item').press('Enter');
  await drawer.getByRole('checkbox', { name: 'Read the cancellation clause' }).check();
  await drawer.getByText('Checklist 1/1').waitFor();

  // A responsibility added and done.
  await drawer.getByPlaceholder('e.g. Stage lighting').fill('Check the insurance');
  await drawer.getByRole('button', { name: 'Add', exact: true }).click();
  await drawer.getByText('Check the insurance').waitFor();
  await drawer.getByRole('button', { name: 'Done', exact: true }).click();
  await drawer.getByRole('button', { name: 'Undo', exact: true }).waitFor();

  // A dependency: this task now waits on the decorations, which says so.
  await drawer.getByLabel('Add dependency').selectOption({ label: 'Plan decorations' });
  await drawer.getByRole('link', { name: 'Plan decorations' }).click();
  const other = page.getByRole('dialog', { name: 'Plan decorations' });
  await other.getByText('⤵ 1 task waits on this: Sign venue contract').waitFor();
  assert.equal(
    await other.getByLabel('Add dependency').locator('option', { hasText: 'Sign venue contract' }).count(),
    0,
  );
  await page.goBack();
  await drawer.waitFor();

  // A comment, then the history.
  await drawer.getByRole('tab', { name: 'Comments (0)' }).click();
  await drawer.getByLabel('Add a comment').fill('Deposit paid by card.');
  await drawer.getByRole('button', { name: 'Add', exact: true }).click();
  await drawer.getByRole('tab', { name: 'Comments (1)' }).waitFor();
  await drawer.getByText('Deposit paid by card.').waitFor();
  await drawer.getByRole('tab', { name: 'History' }).click();
  await drawer.getByText(/^Created .* by Ann Lead/).waitFor();
  await drawer.getByRole('heading', { name: 'Audit Trail' }).waitFor();
  await checkPage(page, 'tasks-drawer-history');
  await drawer.getByRole('tab', { name: 'Details' }).click();

  // Duplicate, then delete the copy with its confirm text.
  await drawer.getByRole('button', { name: 'Duplicate' }).click();
  await drawer.getByRole('button', { name: 'Close' }).click();
  await page.locator('.list .item', { hasText: 'Sign venue contract (copy)' }).click();
  const copy = page.getByRole('dialog', { name: 'Sign venue contract (copy)' });
  await copy.getByText('Checklist 0/1').waitFor();
  const asked = answerNextDialog(page, '');
  await copy.getByRole('button', { name: 'Delete' }).click();
  assert.equal(await asked, 'Delete "Sign venue contract (copy)"? This cannot be undone.');
  await copy.waitFor({ state: 'detached' });
  await page.locator('.list .item', { hasText: '(copy)' }).waitFor({ state: 'detached' });
});

test('a double click on Start only starts the task; a later click on Mark Complete completes it', async () => {
  const { page } = a;
  const statuses = async () =>
    ((await snapshot(server, eventId, lead.token)).state.task.taphoto.history ?? []).map((h) => h.s);
  await page.locator('.list .item', { hasText: 'Hire photographer' }).click();
  const drawer = page.getByRole('dialog', { name: 'Hire photographer' });
  await drawer.getByRole('button', { name: '▶ Start' }).dblclick();
  // The second click lands on the button that took Start's place: it must not count.
  await until(statuses, ['in_progress']);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  assert.deepEqual(await statuses(), ['in_progress']);
  await drawer.getByText('In Progress', { exact: true }).waitFor();

  await drawer.getByRole('button', { name: '✓ Mark Complete' }).click();
  await until(statuses, ['in_progress', 'completed']);
  await drawer.getByRole('button', { name: 'Close' }).click();
});
