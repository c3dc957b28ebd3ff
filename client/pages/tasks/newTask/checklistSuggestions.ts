// Checklists suggested from a task's title. A row matches when any of its
// pieces occurs anywhere in the lower-cased title, inside a word too; the
// first matching row wins.

export interface SuggestionRow {
  match: readonly string[];
  items: readonly string[];
}

export const CHECKLIST_SUGGESTIONS: readonly SuggestionRow[] = [
  {
    match: ['photograph', 'photo team', 'videograph'],
    items: [
      'Research photographers',
      'Request quotations',
      'Review portfolios',
      'Check availability',
      'Select photographer',
      'Review contract',
      'Pay deposit',
      'Confirm event schedule',
      'Confirm photo locations',
      'Final confirmation',
    ],
  },
  {
    match: ['cater', 'food', 'menu', 'dinner', 'lunch'],
    items: [
      'Request three quotes',
      'Book a tasting',
      'Check food-safety licence',
      'Confirm dietary options',
      'Confirm serving staff numbers',
      'Confirm arrival time',
      'Confirm cutlery and linen',
      'Pay deposit',
      'Final payment',
    ],
  },
  {
    match: ['venue', 'hall', 'location'],
    items: [
      'Confirm capacity',
      'Check accessibility',
      'Check parking',
      'Ask about noise curfew',
      'Read the cancellation policy',
      'Confirm insurance',
      'Book load-in time',
      'Sign contract',
      'Pay deposit',
    ],
  },
  {
    match: ['dj', 'band', 'music', 'entertain'],
    items: [
      'Shortlist performers',
      'Watch a live set or video',
      'Confirm equipment and power',
      'Agree playlist',
      'Agree set times',
      'Sign contract',
    ],
  },
  {
    match: ['cake', 'dessert', 'sweets'],
    items: [
      'Pick flavours',
      'Confirm allergies',
      'Agree design',
      'Confirm delivery or pickup time',
      'Cake knife and stand',
    ],
  },
  {
    match: ['invit', 'save-the-date', 'e-invite'],
    items: [
      'Finalize wording',
      'Proof dates, times, address',
      'Order or design',
      'Collect addresses',
      'Send',
      'Track who received',
    ],
  },
  {
    match: ['flower', 'florist', 'decor'],
    items: [
      'Agree colour palette',
      'Get mock-up photo',
      'Confirm quantities',
      'Confirm delivery time',
      'Arrange removal',
    ],
  },
  {
    match: ['transport', 'car', 'shuttle', 'pickup', 'bus'],
    items: [
      'List who needs rides',
      'Book vehicles',
      'Share driver contacts',
      'Share pickup schedule',
      'Plan a backup driver',
    ],
  },
  {
    match: ['hotel', 'accommodation', 'lodging', 'room'],
    items: ['Request a room block', 'Negotiate rate', 'Share booking link', 'Track bookings', 'Release unused rooms'],
  },
  {
    match: ['rehears'],
    items: ['Book the space', 'Share time with everyone', 'Walk through order', 'Note timing', 'Fix problems found'],
  },
  {
    match: ['budget'],
    items: ['List categories', 'Set limits', 'Track quotes', 'Review weekly', 'Keep receipts'],
  },
  {
    match: ['seating'],
    items: [
      'Get final guest count',
      'Group households',
      'Seat elders near exits and restrooms',
      'Check dietary tables',
      'Print chart',
    ],
  },
  {
    match: ['sound', 'av', 'audio', 'lighting', 'stage'],
    items: [
      'Confirm stage dimensions',
      'Install backdrop',
      'Install lighting',
      'Install audio',
      'Position microphones',
      'Test electrical supply',
      'Audio test',
      'Lighting test',
      'Final inspection',
    ],
  },
  {
    match: ['clean'],
    items: ['Bin bags', 'Recycling plan', 'Return rentals', 'Lost-and-found box', 'Final walk-through with venue'],
  },
  {
    match: ['thank'],
    items: ['Collect addresses', 'Write notes', 'Mention each gift', 'Send within two weeks'],
  },
  {
    match: ['permit', 'licence', 'license'],
    items: ['Check local rules', 'Collect documents', 'Submit application', 'Pay fee', 'Keep a copy in Files'],
  },
];

/** The checklist texts the first matching row suggests for a title; empty when none matches. */
export function suggestChecklist(title: string): string[] {
  const lower = title.toLowerCase();
  const row = CHECKLIST_SUGGESTIONS.find((r) => r.match.some((piece) => lower.includes(piece)));
  return row ? [...row.items] : [];
}
