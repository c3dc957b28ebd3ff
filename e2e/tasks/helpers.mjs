// Shared steps of the task-page flows: an event with people in given roles,
// and browsers signed in as them on the task page.
import { addMember, sendEventOps, signInUser } from '../lib/server.mjs';
import { seedEvent } from '../lib/seed.mjs';
import { launchBrowser, useToken } from '../lib/browser.mjs';

export { addMember };

export const HOUR = 3_600_000;

/** A coordinator's event seeded from `state` ({ task: {...}, activity: {...} }). */
export async function leadEvent(server, state) {
  const lead = await signInUser(server, 'ann@example.com', 'Ann Lead');
  const now = Date.now();
  const { eventId } = await seedEvent(server, lead.token, {
    meta: { title: 'Harbour Gala', start: now + 14 * 24 * HOUR, end: now + 14 * 24 * HOUR + 5 * HOUR, tz: 'UTC' },
    ...state,
  });
  return { lead, eventId };
}

/** A browser signed in with the token, showing the event page at `path`. */
export async function openAs(server, token, eventId, path = 'tasks') {
  const browser = await launchBrowser();
  await useToken(browser.page, server.url, token);
  await browser.page.goto(`${server.url}/#/e/${eventId}/${path}`);
  await browser.page.getByRole('heading', { name: 'Tasks', exact: true }).waitFor();
  return browser;
}

/** Accepts the next platform prompt or confirm with `answer`, and resolves its message. */
export function answerNextDialog(page, answer) {
  return new Promise((resolve) => {
    page.once('dialog', async (dialog) => {
      const message = dialog.message();
      if (answer === null) await dialog.dismiss();
      else await dialog.accept(answer);
      resolve(message);
    });
  });
}

/** Polls `read` until it answers `expected` (compared as JSON), or fails after `ms`. */
export async function until(read, expected, ms = 10_000) {
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    last = await read();
    if (JSON.stringify(last) === JSON.stringify(expected)) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`expected ${JSON.stringify(expected)}, last saw ${JSON.stringify(last)}`);
}

/** Patches records of the event through the service's socket, as `token`'s person. */
export async function patchRecords(server, token, eventId, patches) {
  const results = await sendEventOps(
    server,
    token,
    eventId,
    patches.map(({ kind, id, data }) => ({ op: 'patch', kind, id, data })),
  );
  const refused = results.filter((r) => !r.ok);
  if (refused.length) throw new Error(`patch refused: ${JSON.stringify(refused)}`);
}
