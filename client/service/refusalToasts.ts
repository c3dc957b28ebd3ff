// What a person is told when the service did not carry out one of their operations.
import type { OpResult } from './storeTypes';
import { toast } from './toasts';

function conflictText(result: OpResult): string {
  const conflicts = (result.conflicts ?? []).map((c) => `${c.by} changed ${c.field} first`).join(', ');
  return `Not saved: ${conflicts}. Their version is kept.`;
}

/** Shows the refusal or conflict of one result as red toasts; true when the operation was not carried out. */
export function toastRefusal(result: OpResult): boolean {
  if (result.error) toast(result.error, 'bad');
  if (result.conflicts?.length) toast(conflictText(result), 'bad');
  return result.ok === false || !!result.error || !!result.conflicts?.length;
}
