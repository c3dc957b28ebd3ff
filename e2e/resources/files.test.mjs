// The file library: several uploads at once, newest first, and file links
// that carry the download key, which opens files and nothing else.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { api, openSocket } from '../lib/server.mjs';
import { checkPage } from '../lib/browser.mjs';
import { addMember, startResources, stored, until } from './helpers.mjs';

const { server, leadEvent, openPage } = await startResources();

test('a member uploads four files at once, a 2 MB photo among them; links open them with the download key only', async () => {
  const { lead, eventId } = await leadEvent('ann.files@example.com');
  const mia = await addMember(server, lead.token, eventId, 'mia.files@example.com', 'Mia Member', 'member');
  const { page } = await openPage(mia.token, eventId, 'files', 'Files');

  const photo = randomBytes(2 << 20);
  const files = [
    { name: 'venue.jpg', mimeType: 'image/jpeg', buffer: photo },
    { name: 'menu.pdf', mimeType: 'application/pdf', buffer: Buffer.alloc(512, 1) },
    { name: 'seating.txt', mimeType: 'text/plain', buffer: Buffer.alloc(2048, 'a') },
    { name: 'map.txt', mimeType: 'text/plain', buffer: Buffer.from('Pier 4, gate B') },
  ];
  await page.locator('input[type=file]').setInputFiles(files);
  for (const f of files) await page.getByText(`Uploaded ${f.name}`).waitFor();

  const rows = page.locator('tbody tr');
  await until(
    () => rows.locator('td:first-child').allInnerTexts(),
    ['📄 map.txt', '📄 seating.txt', '📄 menu.pdf', '🖼 venue.jpg'],
  );
  assert.deepEqual(await rows.locator('td:nth-child(4)').allInnerTexts(), ['0 KB', '2 KB', '1 KB', '2048 KB']);
  assert.deepEqual(await rows.locator('td:nth-child(2)').allInnerTexts(), ['Event', 'Event', 'Event', 'Event']);
  assert.deepEqual(await rows.locator('td:nth-child(3)').allInnerTexts(), [
    'Mia Member',
    'Mia Member',
    'Mia Member',
    'Mia Member',
  ]);
  await checkPage(page, 'resources-files');
  const photoHref = await page.getByRole('link', { name: '🖼 venue.jpg' }).getAttribute('href');
  const photoBack = await fetch(new URL(photoHref, server.url));
  assert.ok(Buffer.from(await photoBack.arrayBuffer()).equals(photo), 'the photo comes back byte for byte');

  const href = await page.getByRole('link', { name: '📄 map.txt' }).getAttribute('href');
  const link = new URL(href, server.url);
  const key = link.searchParams.get('token');
  assert.equal(key, mia.downloadKey);
  assert.notEqual(key, mia.token);
  const opened = await fetch(link);
  assert.equal(opened.status, 200);
  assert.equal(await opened.text(), 'Pier 4, gate B');

  for (const wrong of [`${key.slice(0, -1)}${key.endsWith('0') ? '1' : '0'}`, mia.token, 'x']) {
    link.searchParams.set('token', wrong);
    const refused = await fetch(link);
    assert.equal(refused.status, 401, wrong);
    await refused.arrayBuffer();
  }
  assert.equal((await stored(server, eventId, lead.token, 'file')).length, 4);
});

test('the download key reads no event state and writes nothing, and ends with the session', async () => {
  const { lead, eventId } = await leadEvent('ann.key@example.com');
  const key = lead.downloadKey;
  assert.equal((await api(server, 'GET', '/api/me', { token: key })).status, 401);
  assert.equal((await api(server, 'GET', '/api/overview', { token: key })).status, 401);
  assert.equal(
    (await api(server, 'POST', '/api/events', { token: key, body: { title: 'X', start: 1, end: 2 } })).status,
    401,
  );
  const upload = await fetch(`${server.url}/api/events/${eventId}/upload?name=a.txt&token=${encodeURIComponent(key)}`, {
    method: 'POST',
    body: 'x',
  });
  assert.equal(upload.status, 401);
  const socket = await openSocket(server, eventId, key);
  assert.equal((await socket.closed).code, 4003);

  const exported = `${server.url}/api/events/${eventId}/export?token=${encodeURIComponent(key)}`;
  assert.equal((await fetch(exported)).status, 200);
  await api(server, 'POST', '/api/auth/signout', { token: lead.token, body: {} });
  assert.equal((await fetch(exported)).status, 401);
});
