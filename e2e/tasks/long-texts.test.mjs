// A text pasted longer than the service takes: the field keeps the first
// 10,000 characters, they save, and nothing is refused and wiped.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { snapshot, startServer } from '../lib/server.mjs';
import { leadEvent, openAs, until } from './helpers.mjs';

const LIMIT = 10_000;
// 12,400 characters whose 10,000th is not a space, so no trimming hides a cut in the wrong place.
const PASTED = 'Stage plan é. '.repeat(900).slice(0, 12_400);
const KEPT = PASTED.slice(0, LIMIT);

let server;
let lead;
let eventId;
let a;

before(async () => {
  server = await startServer();
  ({ lead, eventId } = await leadEvent(server, { task: { taprint: { title: 'Print programmes' } } }));
  a = await openAs(server, lead.token, eventId, 'task/taprint');
  await a.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
});

after(async () => {
  await a?.close();
  await server?.stop();
});

/** Puts `text` on the clipboard and pastes it into `field` with the keyboard, as a person would. */
async function paste(page, field, text) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await field.focus();
  await page.keyboard.press('Control+V');
}

const stored = async (kind) => Object.values((await snapshot(server, eventId, lead.token)).state[kind]);
const drawer = (page) => page.getByRole('dialog', { name: 'Print programmes' });

async function noRefusalShown(page) {
  assert.equal(await page.getByText(/Invalid value/).count(), 0);
}

test('a pasted task description longer than the limit keeps and saves its first 10,000 characters', async () => {
  const { page } = a;
  const description = drawer(page).getByLabel('Description');
  await paste(page, description, PASTED);
  assert.equal((await description.inputValue()).length, LIMIT);
  await description.blur();

  await until(async () => (await stored('task'))[0]?.description?.length, LIMIT);
  assert.equal((await stored('task'))[0].description, KEPT);
  await noRefusalShown(page);

  await page.reload();
  await until(async () => (await drawer(page).getByLabel('Description').inputValue()).length, LIMIT);
  assert.equal(await drawer(page).getByLabel('Description').inputValue(), KEPT);
  await noRefusalShown(page);
});

test('a pasted chat message longer than the limit keeps and sends its first 10,000 characters', async () => {
  const { page } = a;
  await drawer(page).getByRole('tab', { name: 'Task Chat' }).click();
  const message = drawer(page).getByLabel('Message');
  await paste(page, message, PASTED);
  assert.equal((await message.inputValue()).length, LIMIT);
  await drawer(page).getByRole('button', { name: 'Send' }).click();

  await until(async () => (await stored('message')).map((m) => m.text.length), [LIMIT]);
  assert.equal((await stored('message'))[0].text, KEPT);
  await noRefusalShown(page);

  await page.reload();
  await drawer(page).getByRole('tab', { name: 'Task Chat' }).click();
  await drawer(page).getByText(KEPT, { exact: true }).waitFor();
  await noRefusalShown(page);
});
