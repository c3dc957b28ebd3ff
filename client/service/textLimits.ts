// The most characters the service takes in each kind of text. A field stops
// input at its limit, so what is typed or pasted is never refused and lost.
// The service counts code points and an input's maxLength counts UTF-16 units,
// one or two per code point: a full field is always within the service's limit.
export const TEXT_LIMITS = {
  /** Any text of an event's records. */
  recordText: 10_000,
  /** An event's name: what a new event takes, kept when renaming too, as a copy of the event is a new event. */
  eventTitle: 200,
  personName: 100,
  accountPhone: 40,
  email: 254,
  invitationLabel: 100,
  templateName: 100,
  /**
   * A guest's meal and dietary answers as the guest changes them on the reply page. What the
   * coordinator entered (up to `recordText`) is sent back untouched and kept whole.
   */
  guestAnswer: 500,
} as const;

/**
 * The most people the service takes in a guest's party (adults, and children), counted alike: as
 * the guest changes them on the reply page, and as the team sets them on the guest form. A party
 * the team set above the guest's limit is sent back untouched and kept.
 */
export const PARTY_LIMITS = {
  guestAnswer: 50,
  record: 100_000,
} as const;

/** The text's first `limit` characters (code points, as the service counts): an emoji is never cut in half. */
export function withinLimit(text: string, limit: number): string {
  const chars = Array.from(text);
  return chars.length > limit ? chars.slice(0, limit).join('') : text;
}
