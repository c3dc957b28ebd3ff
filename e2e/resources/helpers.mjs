// Shared steps of the vendor, budget, risk, contact and file flows: an event
// with a coordinator, pages opened as someone, and CSV read back as RFC 4180.
import { addMember, snapshot } from '../lib/server.mjs';
import { startLeadEvents, storedRecords } from '../lib/leadEvents.mjs';

export { addMember, snapshot };
export { answerNextDialog, until } from '../tasks/helpers.mjs';

/** A service for this file, stopped with its browsers when the file ends. */
export async function startResources() {
  const { server, leadEvent, openPage } = await startLeadEvents({
    daysAhead: 60,
    title: 'Harbour Gala',
    currency: 'USD',
  });
  return { server, leadEvent, openPage };
}

/** The event's live records of one kind, as the service holds them for this person. */
export const stored = storedRecords;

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
