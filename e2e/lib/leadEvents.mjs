// A service for one test file, with coordinators' seeded events and browsers on their pages; the
// service and every browser stop when the file ends.
import { after } from 'node:test';
import { signInUser, snapshot, startServer } from './server.mjs';
import { seedEvent } from './seed.mjs';
import { launchBrowser, useToken } from './browser.mjs';

const DAY = 86_400_000;

/**
 * Starts the service. `meta` is the seeded events' details besides their times; each event starts
 * `daysAhead` days from now and lasts five hours.
 */
export async function startLeadEvents({ daysAhead, ...meta }) {
  const server = await startServer();
  const browsers = [];
  after(async () => {
    for (const b of browsers) await b.close();
    await server.stop();
  });

  /** A coordinator (signed in once per e-mail) and a new event seeded from `state`; resolves { lead, eventId }. */
  async function leadEvent(email, state = {}) {
    const lead = await signInUser(server, email, 'Ann Lead');
    const start = Date.now() + daysAhead * DAY;
    const { eventId } = await seedEvent(server, lead.token, {
      meta: { start, end: start + 5 * 3_600_000, tz: 'UTC', ...meta },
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

  /** A browser signed in with the token, showing the event page at `path` once its heading is there. */
  async function openPage(token, eventId, path, heading) {
    const b = await browser(token);
    await b.page.goto(`${server.url}/#/e/${eventId}/${path}`);
    await b.page.getByRole('heading', { name: heading, exact: true }).waitFor();
    return b;
  }

  return { server, leadEvent, browser, openPage };
}

/** The event's live records of one kind, as the service holds them for this person. */
export async function storedRecords(server, eventId, token, kind) {
  const { state } = await snapshot(server, eventId, token);
  return Object.values(state[kind]).filter((r) => !r.del);
}
