// Shared steps of the guest flows: a coordinator's event, browsers on its guest
// list, and the guests as the service holds them.
import { startLeadEvents, storedRecords } from '../lib/leadEvents.mjs';

/** A service for this file, stopped with its browsers when the file ends. */
export async function startGuests() {
  const service = await startLeadEvents({ daysAhead: 30, title: 'Garden Party', venue: 'Old Mill' });
  /** A browser signed in with the token, showing the event's guest list. */
  const openGuests = (token, eventId) => service.openPage(token, eventId, 'guests', 'Guests');
  const { server, leadEvent, browser } = service;
  return { server, leadEvent, browser, openGuests };
}

/** The event's live guests as the service holds them, in creation order. */
export function storedGuests(server, eventId, token) {
  return storedRecords(server, eventId, token, 'guest');
}
