// Shared steps of the guest flows: a coordinator's event, browsers on its guest
// list, and the guests as the service holds them.
import { after } from 'node:test';
import { signInUser, snapshot, startServer } from '../lib/server.mjs';
import { seedEvent } from '../lib/seed.mjs';
import { launchBrowser, useToken } from '../lib/browser.mjs';

const DAY = 86_400_000;

/** A service for this file, stopped with its browsers when the file ends. */
export async function startGuests() {
  const server = await startServer();
  const browsers = [];
  after(async () => {
    for (const b of browsers) await b.close();
    await server.stop();
  });

  /** A coordinator (signed in once per e-mail) and a new event seeded from `state`. */
  async function leadEvent(email, state = {}) {
    const lead = await signInUser(server, email, 'Ann Lead');
    const start = Date.now() + 30 * DAY;
    const { eventId } = await seedEvent(server, lead.token, {
      meta: { title: 'Garden Party', start, end: start + 5 * 3_600_000, tz: 'UTC', venue: 'Old Mill' },
      ...state,
    });
    return { lead, eventId };
  }

  /** A fresh browser: signed in with `token` when given, else with no session at all. */
  async function browser(token) {
    const b = await launchBrowser();
    browsers.push(b);
    if (token) await useToken(b.page, server.url, token);
    return b;
  }

  /** A browser signed in with the token, showing the event's guest list. */
  async function openGuests(token, eventId) {
    const b = await browser(token);
    await b.page.goto(`${server.url}/#/e/${eventId}/guests`);
    await b.page.getByRole('heading', { name: 'Guests', exact: true }).waitFor();
    return b;
  }

  return { server, leadEvent, browser, openGuests };
}

/** The event's live guests as the service holds them, in creation order. */
export async function storedGuests(server, eventId, token) {
  const { state } = await snapshot(server, eventId, token);
  return Object.values(state.guest).filter((g) => !g.del);
}
