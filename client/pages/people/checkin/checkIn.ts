// What a scanned code means and what the door card says about an answer.
import type { OpResult } from '../../../service';

/** "rsvp/{event}/{token}" anywhere in the text: a guest's link with any base, or the bare route. */
const GUEST_CODE = /rsvp\/[A-Za-z0-9_-]+\/([A-Za-z0-9_-]+)/;

/** The guest token in a scanned text, or null for any other code. The event part is not compared. */
export function scannedToken(text: string): string | null {
  return GUEST_CODE.exec(text)?.[1] ?? null;
}

/** ok: a fresh check-in; waiting: queued on this device, not yet confirmed; else a warning. */
export type CardTone = 'ok' | 'waiting' | 'warn';

export interface CheckInCard {
  text: string;
  tone: CardTone;
}

export const QUEUED_TEXT = 'Check-in queued: it will be confirmed when the connection returns.';

export function checkInCard(result: OpResult): CheckInCard {
  if (result.queued) return { text: QUEUED_TEXT, tone: 'waiting' };
  if (!result.ok) return { text: result.error || 'Not found', tone: 'warn' };
  const name = result.guest || 'Guest';
  if (result.already) return { text: `${name} was already checked in.`, tone: 'warn' };
  const party = (result.party ?? 0) > 1 ? ` · party of ${result.party}` : '';
  const table = result.table ? ` · Table ${result.table}` : '';
  return { text: `✓ ${name} checked in${party}${table}`, tone: 'ok' };
}
