// What the guest list shows and exports, derived from the records on each render.
import { dateTimeFormatter, liveItems, type EventState, type GuestRecord, type RsvpState } from '../../../model';
import { publicLink } from '../publicLink';
import type { CsvCell } from '../../../frame';

/** The reply states in the order the guest form offers them. */
export const RSVP_STATES: readonly RsvpState[] = ['invited', 'accepted', 'declined', 'maybe', 'no_response'];

const RSVP_CHIPS: Partial<Record<RsvpState, string>> = { accepted: 'ok', declined: 'bad', maybe: 'warn' };

export function rsvpChipClass(rsvp: RsvpState | undefined): string {
  const extra = rsvp ? RSVP_CHIPS[rsvp] : undefined;
  return extra ? `chip ${extra}` : 'chip';
}

/** "no_response" reads "no response". */
export function rsvpLabel(rsvp: string | undefined): string {
  return (rsvp ?? '').replace('_', ' ');
}

export function newGuest(): Partial<GuestRecord> {
  return { name: '', rsvp: 'invited', adults: 1, children: 0 };
}

export function partySize(g: GuestRecord): number {
  return (g.adults ?? 1) + (g.children ?? 0);
}

const byName = new Intl.Collator().compare;

/** Live guests whose name, household and table (joined by spaces) hold the search, by name. */
export function shownGuests(state: EventState, search: string): GuestRecord[] {
  const wanted = search.toLowerCase();
  const guests = liveItems(state.guest).filter(
    (g) => !wanted || [g.name, g.household ?? '', g.table ?? ''].join(' ').toLowerCase().includes(wanted),
  );
  return guests.sort((a, b) => byName(a.name ?? '', b.name ?? ''));
}

/** The guest's private reply page; none until the service has given the guest its token. */
export function guestLink(eventId: string, g: GuestRecord): string {
  return g.token ? publicLink(`rsvp/${encodeURIComponent(eventId)}/${encodeURIComponent(g.token)}`) : '';
}

export const GUEST_CSV_HEADER = [
  'Name',
  'Household',
  'RSVP',
  'Adults',
  'Children',
  'Meal',
  'Dietary',
  'Table',
  'Checked In',
  'RSVP Link',
];

/** "guests.csv": the header, then one row per guest in the order given. */
export function guestCsvRows(eventId: string, guests: readonly GuestRecord[]): CsvCell[][] {
  const checkedInAt = dateTimeFormatter();
  return [
    GUEST_CSV_HEADER,
    ...guests.map((g) => [
      g.name,
      g.household,
      g.rsvp,
      g.adults,
      g.children,
      g.meal,
      g.dietary,
      g.table,
      typeof g.checkedIn === 'number' ? checkedInAt(g.checkedIn) : '',
      guestLink(eventId, g),
    ]),
  ];
}
