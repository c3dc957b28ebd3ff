// What the chat, announcement and inbox flows share: one event with Ann (its
// administrator), Bob and Carl (members), and browsers signed in as them.
import { addMember, sendEventOps, signInUser } from '../lib/server.mjs';
import { seedEvent } from '../lib/seed.mjs';
import { startFlows } from '../dashboard/env.mjs';

export { sendEventOps };
export const HOUR = 3_600_000;

/** Starts a service for the file and seeds the event from `state`; answers { server, eventId, ann, bob, carl, open }. */
export async function commsEvent(state = {}) {
  const { server, open } = await startFlows();
  const now = Date.now();
  const ann = await signInUser(server, 'ann@example.com', 'Ann Lead');
  const { eventId } = await seedEvent(server, ann.token, {
    meta: { title: 'Harbour Gala', start: now + 14 * 24 * HOUR, end: now + 14 * 24 * HOUR + 5 * HOUR, tz: 'UTC' },
    ...state,
  });
  const bob = await addMember(server, ann.token, eventId, 'bob@example.com', 'Bob Member', 'member');
  const carl = await addMember(server, ann.token, eventId, 'carl@example.com', 'Carl Member', 'member');
  return { server, eventId, ann, bob, carl, open: (person, path = '') => open(person.token, eventId, path) };
}

/** The bell's unread count in the event frame. */
export async function bellCount(page) {
  const label = await page.getByRole('link', { name: /^Notifications, \d+ unread$/ }).getAttribute('aria-label');
  return Number(/(\d+)/.exec(label)[1]);
}

/** Waits until the bell shows `n`. */
export async function bellShows(page, n) {
  await page.getByRole('link', { name: `Notifications, ${n} unread` }).waitFor();
}

/** The room list's entry for a room title. */
export function roomEntry(page, title) {
  return page.locator('.rooms a.card', { hasText: title });
}
