// A guest replies on their own page in a browser with no session; the lead's
// list shows it live, and the guest's page then shows the check-in code.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { checkPage } from '../lib/browser.mjs';
import { sendEventOps } from '../lib/server.mjs';
import { startGuests, storedGuests } from './helpers.mjs';

const { server, leadEvent, browser, openGuests } = await startGuests();
const HOUR = 3_600_000;

test('a guest replies "coming" with a party of 3 and a meal, the lead sees it live, the guest gets the code', async () => {
  const start = Date.now() + 3 * 24 * HOUR;
  const { lead, eventId } = await leadEvent('ann.rsvp@example.com', {
    meta: {
      title: 'Garden Party',
      start,
      end: start + 5 * HOUR,
      tz: 'UTC',
      venue: 'Old Mill',
      guestInfo: 'Parking behind the barn',
    },
    guest: {
      gada: { name: 'Ada Park', household: 'Park', rsvp: 'invited', email: 'ada@example.com', phone: '+1 555 0100' },
    },
    schedule: {
      swelcome: {
        title: 'Welcome drinks',
        start,
        end: start + HOUR,
        guestVisible: true,
        location: 'Garden',
      },
      screw: { title: 'Crew briefing', start: start - HOUR, end: start },
    },
    announcement: {
      abus: {
        title: 'Shuttle bus',
        body: 'Leaves the station at 5 PM',
        audience: { type: 'guests' },
        priority: 'urgent',
      },
    },
  });
  const [rippled] = await sendEventOps(server, lead.token, eventId, [
    { op: 'act', kind: 'meta', id: 'swelcome', data: { name: 'ripple', mins: 15 } },
  ]);
  assert.equal(rippled.ok, true);
  const lists = await openGuests(lead.token, eventId);
  const row = lists.page.locator('tr', { hasText: 'Ada Park' });
  await row.getByText('invited', { exact: true }).waitFor();

  // The lead's invitation dialog hands out the guest's private link.
  await row.getByRole('button', { name: 'Invite Link' }).click();
  const dialog = lists.page.getByRole('dialog', { name: 'Invitation For Ada Park' });
  await dialog.getByAltText('QR code').waitFor();
  const link = await dialog.getByLabel('Guest link').inputValue();
  const [token] = (await storedGuests(server, eventId, lead.token)).map((g) => g.token);
  assert.equal(link, `${server.url}/#/rsvp/${eventId}/${token}`);
  assert.equal(
    await dialog.getByRole('link', { name: 'E-mail' }).getAttribute('href'),
    `mailto:ada@example.com?subject=${encodeURIComponent('Invitation: Garden Party')}&body=${encodeURIComponent(`Please reply here: ${link}`)}`,
  );
  await checkPage(lists.page, 'guests-invite');
  await dialog.getByRole('button', { name: 'Close' }).click();

  const guest = await browser();
  const asked = [];
  guest.page.on('request', (r) => r.url().includes('/api/') && asked.push([r.method(), r.headers().authorization]));
  await guest.page.goto(link);
  await guest.page.getByRole('heading', { name: 'Hello, Ada Park' }).waitFor();
  await guest.page.getByText('Parking behind the barn').waitFor();
  await guest.page.getByText('📣 Shuttle bus').waitFor();
  await guest.page.getByText('15 min later').waitFor();
  assert.equal(await guest.page.getByText('Crew briefing').count(), 0);
  assert.equal(await guest.page.getByAltText('Check-in QR code').count(), 0);

  await guest.page.getByRole('button', { name: 'Joyfully Accept' }).click();
  await guest.page.getByLabel('Adults').fill('3');
  await guest.page.getByLabel('Meal preference').fill('Vegetarian');
  await guest.page.getByRole('button', { name: 'Send Reply' }).click();
  await guest.page.getByText('Thank you — your reply is saved.').waitFor();
  await guest.page.getByAltText('Check-in QR code').waitFor();
  await guest.page.getByText('Show this at the entrance.').waitFor();
  await checkPage(guest.page, 'rsvp-accepted');
  assert.deepEqual(asked, [
    ['GET', undefined],
    ['POST', undefined],
    ['GET', undefined],
  ]);

  // Live on the lead's list, without a reload.
  await row.getByText('accepted', { exact: true }).waitFor();
  assert.equal(await row.locator('td').nth(2).innerText(), '3');
  assert.equal(await row.locator('td').nth(3).innerText(), 'Vegetarian');
  const coming = lists.page.locator('.stat', { hasText: 'People Coming' }).locator('b');
  assert.equal(await coming.innerText(), '3');
  const [stored] = await storedGuests(server, eventId, lead.token);
  assert.deepEqual([stored.rsvp, stored.adults, stored.meal], ['accepted', 3, 'Vegetarian']);
});

test("an organiser opening a guest's link sends no session with it, and a bad token shows the service's text", async () => {
  const { lead, eventId } = await leadEvent('ann.link@example.com', {
    guest: { gbo: { name: 'Bo Lu', rsvp: 'invited' } },
  });
  const [{ token }] = await storedGuests(server, eventId, lead.token);
  const organiser = await openGuests(lead.token, eventId);
  const sent = [];
  organiser.page.on('request', (r) => r.url().includes('/api/rsvp/') && sent.push(r.headers().authorization));
  await organiser.page.goto(`${server.url}/#/rsvp/${eventId}/${token}`);
  await organiser.page.getByRole('heading', { name: 'Hello, Bo Lu' }).waitFor();
  assert.deepEqual(sent, [undefined]);

  await organiser.page.goto(`${server.url}/#/rsvp/${eventId}/${token.slice(0, -2)}`);
  await organiser.page.reload();
  await organiser.page.getByRole('heading', { name: 'Invitation Not Found' }).waitFor();
  await organiser.page.getByText('Invitation not found.').waitFor();
});

// What the coordinator entered is sent back as loaded and kept whole: the service checks only
// what the guest changed, against the reply page's own limits (500 characters, a party of 0–50).
const LONG_NOTE = `${'No nuts, no sesame, and please keep them away from the serving spoons. '.repeat(10).slice(0, 649)}.`;
const LONG_MEAL = 'Vegetarian, '.repeat(900).slice(0, 10_000);
assert.deepEqual([LONG_NOTE.length, LONG_MEAL.length], [650, 10_000]);
for (const { name, guest, choose, expected, look } of [
  {
    name: 'a long dietary note kept, and "Joyfully Accept"',
    guest: { dietary: LONG_NOTE },
    choose: 'Joyfully Accept',
    expected: { rsvp: 'accepted', dietary: LONG_NOTE },
    look: 'rsvp-long-note',
  },
  {
    name: 'declining with a long dietary note',
    guest: { dietary: LONG_NOTE, adults: 2 },
    choose: 'Regretfully Decline',
    expected: { rsvp: 'declined', dietary: LONG_NOTE, adults: 2 },
  },
  {
    name: 'a 10,000-character meal',
    guest: { meal: LONG_MEAL },
    choose: 'Joyfully Accept',
    expected: { rsvp: 'accepted', meal: LONG_MEAL },
  },
  {
    name: 'Adults set to 60',
    guest: { adults: 60, children: 3 },
    choose: 'Joyfully Accept',
    expected: { rsvp: 'accepted', adults: 60, children: 3 },
  },
]) {
  test(`the coordinator's values go back untouched and the reply is saved: ${name}`, async () => {
    const { lead, eventId } = await leadEvent(`ann.whole.${Object.keys(guest).join('.')}@example.com`, {
      guest: { gcy: { name: 'Cy Long', rsvp: 'invited', ...guest } },
    });
    const [{ token }] = await storedGuests(server, eventId, lead.token);
    const { page } = await browser();
    await page.goto(`${server.url}/#/rsvp/${eventId}/${token}`);
    await page.getByRole('heading', { name: 'Hello, Cy Long' }).waitFor();
    await page.getByRole('button', { name: choose }).click();
    await page.getByRole('button', { name: 'Send Reply' }).click();
    const outcome = page.getByText(/^(Thank you — your reply is saved\.|Your reply did not go through: .*)$/);
    assert.equal(await outcome.innerText(), 'Thank you — your reply is saved.');
    const [stored] = await storedGuests(server, eventId, lead.token);
    const picked = Object.fromEntries(Object.keys(expected).map((k) => [k, stored[k]]));
    assert.deepEqual(picked, expected);
    if (look) await checkPage(page, look);
  });
}

test("a second guest's link opened in the same tab shows that guest's own record and saves nothing of the first", async () => {
  const { lead, eventId } = await leadEvent('ann.family@example.com', {
    guest: {
      gana: { name: 'Ana Ruiz', rsvp: 'invited' },
      gben: { name: 'Ben Ruiz', rsvp: 'invited', dietary: 'Gluten-free' },
    },
  });
  const guests = await storedGuests(server, eventId, lead.token);
  const tokenOf = (name) => guests.find((g) => g.name === name).token;
  const linkOf = (name) => `${server.url}/#/rsvp/${eventId}/${tokenOf(name)}`;
  const { page } = await browser();

  await page.goto(linkOf('Ana Ruiz'));
  await page.getByRole('heading', { name: 'Hello, Ana Ruiz' }).waitFor();
  await page.getByRole('button', { name: 'Joyfully Accept' }).click();
  await page.getByLabel('Adults').fill('3');
  await page.getByLabel('Meal preference').fill('Vegan');
  await page.getByLabel('Allergies / dietary needs').fill('No nuts');
  await page.getByRole('button', { name: 'Send Reply' }).click();
  await page.getByText('Thank you — your reply is saved.').waitFor();
  await page.getByAltText('Check-in QR code').waitFor();

  // Ben's page is held back while it loads: nothing of Ana's is shown or can be sent meanwhile.
  let letBenIn;
  const benHeld = new Promise((ok) => (letBenIn = ok));
  await page.route(`**/api/rsvp/${eventId}/${tokenOf('Ben Ruiz')}`, async (route) => {
    await benHeld;
    await route.continue();
  });
  const loadsBefore = await page.evaluate(() => performance.getEntriesByType('navigation').length);
  await page.goto(linkOf('Ben Ruiz'));
  await page.getByText('Loading invitation…').waitFor({ timeout: 5000 });
  assert.equal(await page.getByText('Ana Ruiz').count(), 0);
  assert.equal(await page.getByRole('button', { name: 'Send Reply' }).count(), 0);
  letBenIn();

  await page.getByRole('heading', { name: 'Hello, Ben Ruiz' }).waitFor();
  // The same document: only the part after "#" changed.
  assert.equal(await page.evaluate(() => performance.getEntriesByType('navigation').length), loadsBefore);
  assert.equal(await page.getByText('Thank you — your reply is saved.').count(), 0);
  assert.equal(await page.getByRole('button', { name: 'Joyfully Accept' }).getAttribute('aria-pressed'), 'false');
  assert.equal(await page.getByLabel('Adults').count(), 0);
  assert.equal(await page.getByAltText('Check-in QR code').count(), 0);
  await page.getByRole('button', { name: 'Joyfully Accept' }).click();
  assert.equal(await page.getByLabel('Adults').inputValue(), '1');
  assert.equal(await page.getByLabel('Meal preference').inputValue(), '');
  assert.equal(await page.getByLabel('Allergies / dietary needs').inputValue(), 'Gluten-free');
  await page.getByRole('button', { name: 'Maybe' }).click();
  await page.getByRole('button', { name: 'Send Reply' }).click();
  await page.getByText('Thank you — your reply is saved.').waitFor();

  const stored = Object.fromEntries(
    (await storedGuests(server, eventId, lead.token)).map((g) => [g.name, [g.rsvp, g.adults, g.meal, g.dietary]]),
  );
  assert.deepEqual(stored, {
    'Ana Ruiz': ['accepted', 3, 'Vegan', 'No nuts'],
    'Ben Ruiz': ['maybe', undefined, undefined, 'Gluten-free'],
  });

  // Back on Ana's link in the same tab: her own stored reply, not Ben's.
  await page.goto(linkOf('Ana Ruiz'));
  await page.getByRole('heading', { name: 'Hello, Ana Ruiz' }).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Joyfully Accept' }).getAttribute('aria-pressed'), 'true');
  assert.equal(await page.getByLabel('Adults').inputValue(), '3');
  assert.equal(await page.getByLabel('Allergies / dietary needs').inputValue(), 'No nuts');
  assert.equal(await page.getByText('Thank you — your reply is saved.').count(), 0);
});
