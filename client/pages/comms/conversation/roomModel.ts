// What a conversation pane shows of its room, worked out from the state and the store.
import { liveRecords } from '../../../model';
import type { EventState, MessageRecord } from '../../../model';

/** The room's live messages, oldest first (stable for equal times). */
export function roomMessages(s: EventState, room: string): MessageRecord[] {
  // Array sort is stable: equal times keep the collection's order.
  return liveRecords(s, 'message')
    .filter((m) => m.room === room)
    .sort((a, b) => (a.ts ?? 0) - (b.ts ?? 0));
}

/** Whether a day line goes before message i: the first, and each whose device-local day differs from the one before. */
export function startsNewDay(messages: MessageRecord[], i: number): boolean {
  if (i === 0) return true;
  const day = (m: MessageRecord) => new Date(m.ts ?? 0).toDateString();
  return day(messages[i]!) !== day(messages[i - 1]!);
}

/** Shows a day line's date ("Sat, Jun 20") in device-local time; make one and reuse it for a room's lines. */
export function dayLabelFormatter(): (ts: number) => string {
  const format = new Intl.DateTimeFormat(undefined, { weekday: 'short', month: 'short', day: 'numeric' });
  return (ts) => format.format(ts);
}

interface TypingMark {
  uid: string;
  at: number;
}

/** "Ann, Bo typing…" for marks younger than 4 s that are not mine; empty when none. */
export function typingLine(s: EventState, marks: readonly TypingMark[] | undefined, me: string, now: number): string {
  const names = (marks ?? [])
    .filter((mark) => mark.uid !== me && now - mark.at < 4000)
    .map((mark) => s.member[mark.uid]?.name ?? 'Someone');
  return names.length ? `${names.join(', ')} typing…` : '';
}

/** A room id from an address segment, or null when the segment is not valid percent-encoding. */
export function decodeRoomId(segment: string): string | null {
  try {
    return decodeURIComponent(segment) || null;
  } catch {
    return null;
  }
}
