// The phone book: the event's own contacts, then vendors that can be reached.
import { liveItems, type EventState } from '../../model';

export const CONTACT_CATEGORIES = [
  'Event Coordinator',
  'Venue Manager',
  'Caterer',
  'Photographer',
  'Transportation',
  'Security',
  'Technical Support',
  'Emergency Contact',
  'First Aid',
];

export interface ContactEntry {
  id: string;
  name: string;
  category: string;
  phone: string;
  email: string;
  notes: string;
}

export function contactEntries(s: EventState): ContactEntry[] {
  const own = liveItems(s.contact).map((c) => ({
    id: c.id,
    name: c.name ?? '',
    category: c.category ?? '',
    phone: c.phone ?? '',
    email: c.email ?? '',
    notes: c.notes ?? '',
  }));
  const vendors = liveItems(s.vendor)
    .filter((v) => v.phone || v.email)
    .map((v) => ({
      id: v.id,
      name: v.contact ? `${v.contact} (${v.name})` : v.name,
      category: v.category ?? '',
      phone: v.phone ?? '',
      email: v.email ?? '',
      notes: '',
    }));
  return [...own, ...vendors];
}

/** Entries by category, categories in the order they first appear. */
export function groupByCategory(entries: ContactEntry[]): [string, ContactEntry[]][] {
  const groups = new Map<string, ContactEntry[]>();
  for (const e of entries) {
    const list = groups.get(e.category);
    if (list) list.push(e);
    else groups.set(e.category, [e]);
  }
  return [...groups];
}
