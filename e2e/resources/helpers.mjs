// Shared steps of the vendor, budget, risk, contact and file flows: an event
// with a coordinator, pages opened as someone, and CSV read back as RFC 4180.
import { after } from 'node:test';
import { addMember, signInUser, snapshot, startServer } from '../lib/server.mjs';
import { seedEvent } from '../lib/seed.mjs';
import { launchBrowser, useToken } from '../lib/browser.mjs';

export { addMember, snapshot };
export { answerNextDialog, until } from '../tasks/helpers.mjs';

const DAY = 86_400_000;

/** A service for this file, stopped with its browsers when the file ends. */
export async function startResources() {
  const server = await startServer();
  const browsers = [];
  after(async () => {
    for (const b of browsers) await b.close();
    await server.stop();
  });

  /** A coordinator's new event seeded from `state`; resolves { lead, eventId }. */
  async function leadEvent(email, state = {}) {
    const lead = await signInUser(server, email, 'Ann Lead');
    const start = Date.now() + 60 * DAY;
    const { eventId } = await seedEvent(server, lead.token, {
      meta: { title: 'Harbour Gala', start, end: start + 5 * 3_600_000, tz: 'UTC', currency: 'USD' },
      ...state,
    });
    return { lead, eventId };
  }

  /** A browser signed in with the token, showing the event page at `path` once its heading is there. */
  async function openPage(token, eventId, path, heading) {
    const browser = await launchBrowser();
    browsers.push(browser);
    await useToken(browser.page, server.url, token);
    await browser.page.goto(`${server.url}/#/e/${eventId}/${path}`);
    await browser.page.getByRole('heading', { name: heading, exact: true }).waitFor();
    return browser;
  }

  return { server, leadEvent, openPage };
}

/** The event's live records of one kind, as the service holds them for this person. */
export async function stored(server, eventId, token, kind) {
  const { state } = await snapshot(server, eventId, token);
  return Object.values(state[kind]).filter((r) => !r.del);
}

/** RFC 4180: quoted cells may hold commas, line breaks and doubled quotes. */
export function parseCsv(text) {
  const rows = [[]];
  let cell = '';
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') ((cell += '"'), i++);
      else if (c === '"') quoted = false;
      else cell += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') (rows.at(-1).push(cell), (cell = ''));
    else if (c === '\n') (rows.at(-1).push(cell), (cell = ''), rows.push([]));
    else cell += c;
  }
  rows.at(-1).push(cell);
  return rows;
}
