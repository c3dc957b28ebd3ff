// "Import CSV": every named row of the file becomes a new guest, in one batch.
import { toast, type EventStoreView } from '../../../service';
import { guestsFromCsv, NO_NAME_COLUMN } from './guestCsv';

/** Reports the guests the service took (a refused row has its own red toast from the store). */
export async function importGuestsCsv(file: Blob, st: Pick<EventStoreView, 'ops'>): Promise<void> {
  const guests = await guestsFromCsv(await file.text());
  if (!guests) {
    toast(NO_NAME_COLUMN, 'bad');
    return;
  }
  const results = await st.ops(guests.map((data) => ({ op: 'put' as const, kind: 'guest', data })));
  const taken = results.filter((r) => r.ok).length;
  toast(`Imported ${taken} guests.`, 'ok');
}
