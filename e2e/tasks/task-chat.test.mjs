// The task's chat tab between a coordinator and a team member, live.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from '../lib/server.mjs';
import { addMember, leadEvent, openAs, patchRecords } from './helpers.mjs';
import { checkPage } from '../lib/browser.mjs';

// A 1x1 PNG and a minimal PDF.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);
const PDF = Buffer.from('%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n');

let server;
let a;
let b;

before(async () => {
  server = await startServer();
  const { lead, eventId } = await leadEvent(server, {
    task: { tasound: { title: 'Test the sound', status: 'in_progress' } },
  });
  const bob = await addMember(server, lead.token, eventId, 'bob@example.com', 'Bob Member', 'member');
  // Bob is on the task's team, so its room is his to read and write.
  await patchRecords(server, lead.token, eventId, [
    { kind: 'task', id: 'tasound', data: { memberIds: [bob.user.id] } },
  ]);
  a = await openAs(server, lead.token, eventId, 'task/tasound');
  b = await openAs(server, bob.token, eventId, 'task/tasound');
});

after(async () => {
  for (const browser of [a, b]) await browser?.close();
  await server?.stop();
});

async function chatTab(page) {
  const drawer = page.getByRole('dialog', { name: 'Test the sound' });
  await drawer.getByRole('tab', { name: 'Task Chat' }).click();
  await drawer.getByLabel('Message').waitFor();
  return drawer;
}

test('messages arrive live after the typing line; replies, pins and safe links', async () => {
  const aChat = await chatTab(a.page);
  const bChat = await chatTab(b.page);
  await bChat.getByText('No messages yet. Say hello 👋').waitFor();

  await aChat.getByLabel('Message').pressSequentially('Soundcheck at 5');
  await bChat.getByText('Ann Lead typing…').waitFor();
  await aChat.getByLabel('Message').fill('Soundcheck at 5, notes on https://example.com/plan. Not javascript:alert(1)');
  await aChat.getByRole('button', { name: 'Send' }).click();

  const bubble = bChat.locator('.msg', { hasText: 'Soundcheck at 5' });
  await bubble.waitFor();
  const link = bubble.getByRole('link', { name: 'https://example.com/plan.' });
  assert.equal(await link.getAttribute('href'), 'https://example.com/plan.');
  assert.equal(await link.getAttribute('target'), '_blank');
  assert.equal(await bubble.getByRole('link', { name: /javascript/ }).count(), 0);
  await bubble.getByText(/javascript:alert\(1\)/).waitFor();

  await bubble.getByRole('button', { name: 'Reply' }).click();
  await bChat.getByText(/^Replying to Ann Lead: Soundcheck at 5/).waitFor();
  await bChat.getByLabel('Message').fill('I will be there');
  await bChat.getByLabel('Message').press('Enter');
  const reply = aChat.locator('.msg', { hasText: 'I will be there' });
  await reply.getByText('↪ Ann Lead: Soundcheck at 5').waitFor();

  await reply.getByRole('button', { name: 'Pin' }).click();
  await bChat.locator('.card', { hasText: '📌 Bob Member: I will be there' }).waitFor();
});

test('attachments: an image shows inline, a PDF as a link', async () => {
  const aChat = await chatTab(a.page);
  const bChat = await chatTab(b.page);
  const [chooser] = await Promise.all([
    a.page.waitForEvent('filechooser'),
    aChat.getByRole('button', { name: 'Attach' }).click(),
  ]);
  await chooser.setFiles({ name: 'stage.png', mimeType: 'image/png', buffer: PNG });
  const image = bChat.getByRole('img', { name: 'stage.png' });
  await image.waitFor();
  await b.page.waitForFunction(() =>
    [...document.images].some((img) => img.alt === 'stage.png' && img.naturalWidth === 1),
  );

  const [pdfChooser] = await Promise.all([
    a.page.waitForEvent('filechooser'),
    aChat.getByRole('button', { name: 'Attach' }).click(),
  ]);
  await pdfChooser.setFiles({ name: 'rider.pdf', mimeType: 'application/pdf', buffer: PDF });
  await bChat.getByRole('link', { name: '📎 rider.pdf' }).waitFor();
  await checkPage(b.page, 'tasks-chat');
});
