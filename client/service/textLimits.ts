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
   * A guest's meal and dietary answers, on the reply page and on the team's guest form alike, so
   * that the guest can send back whatever the team entered. A longer text stored before (by an
   * import, say) is sent back untouched and kept whole.
   */
  guestAnswer: 500,
} as const;

/** The most adults, and children, in a guest's party, on the reply page and the guest form alike. */
export const GUEST_PARTY_MAX = 50;

/** The text's first `limit` characters (code points, as the service counts): an emoji is never cut in half. */
export function withinLimit(text: string, limit: number): string {
  const chars = Array.from(text);
  return chars.length > limit ? chars.slice(0, limit).join('') : text;
}
