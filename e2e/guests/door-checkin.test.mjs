// Door check-in through a real camera feed: Chromium's fake capture device plays a
// video of the guest's QR code, and the dialog reads it with the ZXing reader. The
// service sits behind a front so it can stop and come back while the page stays.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { checkPage, launchBrowser, useToken } from '../lib/browser.mjs';
import { startFront } from '../lib/front.mjs';
import { writeQrCameraFile } from '../lib/qrCamera.mjs';
import { clientDir, signInUser, snapshot, startServer } from '../lib/server.mjs';
import { seedEvent } from '../lib/seed.mjs';
import { storedGuests } from './helpers.mjs';

const DAY = 86_400_000;
let server;
let front;
let serviceUp = true;
const videos = mkdtempSync(join(tmpdir(), 'qv-camera-'));
const browsers = [];

before(async () => {
  front = await startFront({ clientDir, target: () => (serviceUp && server ? server.port : 0) });
  server = await startServer({ args: ['--origin', front.url] });
  server.keepData = true;
});
after(async () => {
  for (const b of browsers) await b.close();
  server.keepData = false;
  await server?.stop();
  await front?.close();
  rmSync(videos, { recursive: true, force: true });
});

/** A coordinator's event with one accepted guest, Ada Park, party of 3; answers her link too. */
async function doorEvent(email) {
  const lead = await signInUser(server, email, 'Ann Lead');
  const start = Date.now() + 2 * DAY;
  const { eventId } = await seedEvent(server, lead.token, {
    meta: { title: 'Garden Party', start, end: start + 5 * 3_600_000, tz: 'UTC' },
    guest: { gada: { name: 'Ada Park', rsvp: 'accepted', adults: 2, children: 1 } },
  });
  const [ada] = await storedGuests(server, eventId, lead.token);
  return { lead, eventId, ada, link: `${front.url}/#/rsvp/${eventId}/${ada.token}` };
}

/** Chromium whose camera shows the QR code of `text`, signed in on the event's guest list; every address it asks for is kept. */
async function doorBrowser(name, text, { lead, eventId }) {
  const video = writeQrCameraFile(join(videos, `${name}.y4m`), text);
  const b = await launchBrowser({
    args: ['--use-fake-device-for-media-stream', `--use-file-for-fake-video-capture=${video}`],
  });
  browsers.push(b);
  await b.context.grantPermissions(['camera'], { origin: front.url });
  const asked = [];
  b.page.on('request', (r) => asked.push(r.url()));
  await useToken(b.page, front.url, lead.token);
  await b.page.goto(`${front.url}/#/e/${eventId}/guests`);
  await b.page.getByRole('heading', { name: 'Guests', exact: true }).waitFor();
  return { ...b, asked };
}

const card = (page) => page.getByRole('status');

test("the camera reads a guest's code: checked in with the party, held in view it reads already checked in; another event's code gets the service's error", async () => {
  const door = await doorEvent('ann.door@example.com');
  const b = await doorBrowser('ada', door.link, door);
  await b.page.getByRole('button', { name: '📷 Check-In' }).click();
  const dialog = b.page.getByRole('dialog', { name: 'Guest Check-In' });
  await dialog.locator('video').waitFor({ state: 'visible' });
  await card(dialog).filter({ hasText: '✓ Ada Park checked in · party of 3' }).waitFor();
  const [stored] = await storedGuests(server, door.eventId, door.lead.token);
  assert.equal(typeof stored.checkedIn, 'number');
  await checkPage(b.page, 'door-checkin-camera');

  // Held in view: sent again after 4 s, now already in.
  await card(dialog).filter({ hasText: 'Ada Park was already checked in.' }).waitFor({ timeout: 10_000 });
  await dialog.getByText('1 of 1 accepted guests checked in.').waitFor();

  // The decoder and its .wasm came from our own origin; nothing went anywhere else.
  assert.ok(
    b.asked.some((url) => /^[^?#]*\/assets\/zxing_reader-[\w-]+\.wasm$/.test(url) && url.startsWith(front.url)),
  );
  assert.deepEqual(
    b.asked.filter((url) => !url.startsWith(front.url) && !url.startsWith(front.url.replace('http', 'ws'))),
    [],
  );

  // A guest of another event: the service does not know the token here.
  const other = await doorEvent('otto.door@example.com');
  const stranger = await doorBrowser('stranger', other.link, door);
  await stranger.page.getByRole('button', { name: '📷 Check-In' }).click();
  const strangerDialog = stranger.page.getByRole('dialog', { name: 'Guest Check-In' });
  await card(strangerDialog).filter({ hasText: 'Not found' }).waitFor();
  const [otherAda] = await storedGuests(server, other.eventId, other.lead.token);
  assert.equal(otherAda.checkedIn, undefined);
});

test('offline at the door the check-in is queued, not called done, and once the service is back the guest is checked in exactly once', async () => {
  const door = await doorEvent('ann.offline@example.com');
  const b = await doorBrowser('offline', door.link, door);
  await b.page.locator('.conn', { hasText: 'Live' }).waitFor();
  serviceUp = false;
  await server.stop();
  await b.page.locator('.conn', { hasText: 'Offline' }).waitFor();

  await b.page.getByRole('button', { name: '📷 Check-In' }).click();
  const dialog = b.page.getByRole('dialog', { name: 'Guest Check-In' });
  await card(dialog)
    .filter({ hasText: 'Check-in queued: it will be confirmed when the connection returns.' })
    .waitFor();
  await checkPage(b.page, 'door-checkin-queued');
  // Held in view well past the 4 s guard, the code is queued once.
  await b.page.waitForTimeout(5000);
  const queued = await b.page.evaluate(
    (eventId) => Object.values(JSON.parse(localStorage.getItem(`qv.outbox.${eventId}`))).flat(),
    door.eventId,
  );
  assert.deepEqual(
    queued.map((op) => op.data),
    [{ name: 'checkin', token: door.ada.token }],
  );
  assert.equal(await card(dialog).innerText(), 'Check-in queued: it will be confirmed when the connection returns.');

  await server.restart();
  serviceUp = true;
  await b.page.evaluate(() => window.dispatchEvent(new Event('focus')));
  // A focus that comes while a refused attempt is still under way is passed over: the store then
  // reconnects at its next try, at most 30.4 s later, so a slow machine needs more than that.
  await card(dialog).filter({ hasText: '✓ Ada Park checked in · party of 3' }).waitFor({ timeout: 60_000 });
  // Still in view: the next scans find her in already, and the service logged one check-in.
  await card(dialog).filter({ hasText: 'Ada Park was already checked in.' }).waitFor({ timeout: 10_000 });
  const { state, feed } = await snapshot(server, door.eventId, door.lead.token);
  assert.equal(typeof state.guest.gada.checkedIn, 'number');
  assert.deepEqual(
    feed.filter((entry) => entry.summary.endsWith('checked in')).map((entry) => entry.summary),
    ['Ada Park checked in'],
  );
});
