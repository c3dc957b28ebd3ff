// "Import CSV": every named row of the file becomes a new guest, in one batch.
import { readTextFile } from '../../../frame';
import { toast, type EventStoreView } from '../../../service';
import { guestsFromCsv, NO_NAME_COLUMN, type ImportedGuest } from './guestCsv';

/** Reports the guests the service took (a refused row has its own red toast from the store). */
export async function importGuestsCsv(file: Blob, st: Pick<EventStoreView, 'ops'>): Promise<void> {
  let guests: ImportedGuest[] | null;
  try {
    guests = await guestsFromCsv(await readTextFile(file));
  } catch (e) {
    // An unreadable file, or the parser not loading while offline: nothing is imported.
    toast(`The file could not be read: ${(e as Error).message}`, 'bad');
    return;
  }
  if (!guests) {
    toast(NO_NAME_COLUMN, 'bad');
    return;
  }
  const results = await st.ops(guests.map((data) => ({ op: 'put' as const, kind: 'guest', data })));
  const taken = results.filter((r) => r.ok).length;
  toast(`Imported ${taken} guests.`, 'ok');
}
