// Receipts and quotes of a budget item are uploaded once the item is saved, so
// a cancelled dialog leaves no file behind that nothing refers to.
import type { EventState } from '../../model';
import { toast, uploadEventFile, type EventStore, type OpResult } from '../../service';

/**
 * Uploads each file in turn with the saved item as its attachment, then adds
 * the new ids to the item's files. A failed upload says so; the others go on.
 */
export async function attachReceipts(
  st: Pick<EventStore, 'eid' | 's' | 'patch'>,
  saved: Promise<Pick<OpResult, 'ok' | 'id'>>,
  files: File[],
): Promise<void> {
  if (files.length === 0) return;
  const item = await saved;
  // A refused save had its own red toast, and there is no item to attach to.
  if (!item.ok || !item.id) return;
  const added: string[] = [];
  for (const file of files) {
    try {
      added.push((await uploadEventFile(st.eid, file, `budget:${item.id}`)).id);
    } catch (e) {
      toast((e as Error).message, 'bad');
    }
  }
  if (added.length === 0) return;
  const before = (st.s as EventState).budget[item.id]?.files ?? [];
  void st.patch('budget', item.id, { files: [...before, ...added] });
}
