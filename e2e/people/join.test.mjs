// An invitation link from the people page to a new member: made by a lead,
// opened signed out, joined after signing in, and refused once used up. The
// service restarts in between; the pages reach it through a front that keeps
// their address.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { clientDir, startServer } from '../lib/server.mjs';
import { startFront } from '../lib/front.mjs';
import { checkPage, launchBrowser, signInThroughUi, useToken } from '../lib/browser.mjs';
import { leadEvent } from '../tasks/helpers.mjs';

let server;
let front;
let lead;
let eventId;
const browsers = [];

before(async () => {
  front = await startFront({ clientDir, target: () => server?.port ?? 0 });
  server = await startServer({ args: ['--origin', front.url] });
  server.keepData = true;
  ({ lead, eventId } = await leadEvent(server, {}));
});

after(async () => {
  for (const b of browsers) await b.close();
  if (server) server.keepData = false;
  await server?.stop();
  await front?.close();
});

async function browser() {
  const b = await launchBrowser();
  browsers.push(b);
  return b;
}

test('a one-use coordinator link: Bob signs in from it, sees what he joins and joins; Carl is refused; the service restarts between the steps', async () => {
  const ann = await browser();
  await ann.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: front.url });
  await useToken(ann.page, front.url, lead.token);
  await ann.page.goto(`${front.url}/#/e/${eventId}/people`);
  await ann.page.getByText('No open invitations.').waitFor();

  await ann.page.getByRole('button', { name: '+ Invite People' }).click();
  const dialog = ann.page.getByRole('dialog', { name: 'Invite People' });
  await dialog.getByLabel('Role').selectOption('coordinator');
  await dialog.getByLabel('Label (who it is for)').fill('Stage crew');
  await dialog.getByLabel('Maximum uses').fill('1');
  await dialog.getByRole('button', { name: 'Create Invitation' }).click();
  await dialog.waitFor({ state: 'detached' });
  await ann.page.getByText('Invitation created.').waitFor();
  const box = ann.page.locator('.invite', { hasText: 'Stage crew' });
  await box.getByText(/^Used 0\/1 · expires /).waitFor();
  await box.getByRole('img', { name: 'QR code' }).waitFor();
  await checkPage(ann.page, 'people-invitations');

  await box.getByRole('button', { name: 'Copy Link' }).click();
  await ann.page.getByText('Link copied.').waitFor();
  const link = await ann.page.evaluate(() => navigator.clipboard.readText());
  assert.match(link, new RegExp(`^${front.url}/#/join/[A-Za-z0-9_-]{22,}$`));

  await server.restart();
  const bob = await browser();
  await bob.page.goto(link);
  await signInThroughUi(bob.page, { email: 'bob@example.com', name: 'Bob Stage' });
  await bob.page.getByRole('heading', { name: 'Join Harbour Gala' }).waitFor();
  assert.equal(bob.page.url(), link, 'signing in keeps the invitation route');
  await bob.page.getByText(/· You will join as coordinator \(Stage crew\)\.$/).waitFor();
  await checkPage(bob.page, 'join-preview');
  await bob.page.getByRole('button', { name: 'Join Event' }).click();
  await bob.page.waitForURL(`${front.url}/#/e/${eventId}/myday`);

  await server.restart();
  const carl = await browser();
  await carl.page.goto(link);
  await signInThroughUi(carl.page, { email: 'carl@example.com', name: 'Carl' });
  await carl.page.getByRole('heading', { name: 'Invitation Not Valid' }).waitFor();
  await carl.page.getByText('This invitation is not valid any more.').waitFor();
  assert.equal(await carl.page.getByRole('button', { name: 'Join Event' }).count(), 0);
  await checkPage(carl.page, 'join-refused');

  // Ann sees Bob in the table with the role of the link, and the link used up.
  const bobRow = ann.page.locator('tbody tr', { hasText: 'Bob Stage' });
  await bobRow.getByRole('combobox', { name: 'Role of Bob Stage' }).waitFor();
  assert.equal(await bobRow.getByRole('combobox').inputValue(), 'coordinator');
  await ann.page.reload();
  await box.getByText(/^Used 1\/1 · /).waitFor();

  await box.getByRole('button', { name: 'Revoke' }).click();
  await ann.page.getByText('No open invitations.').waitFor();
});
