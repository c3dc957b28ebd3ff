// Guests from a CSV file (RFC 4180: quoted cells may hold commas, quotes and
// line breaks). The parser is loaded only when a file is imported.
import type { GuestRecord } from '../../../model';

export const NO_NAME_COLUMN = 'The first row must have a Name column.';

export type ImportedGuest = Pick<
  GuestRecord,
  'name' | 'email' | 'phone' | 'household' | 'adults' | 'children' | 'side' | 'rsvp'
>;

// The export puts an apostrophe before a cell that a spreadsheet would run as a
// formula; importing takes it off again, so an exported list comes back as it was.
const GUARDED_FORMULA = /^'(?=[=+\-@])/;

function cleanCell(cell: string | undefined): string {
  return (cell ?? '').trim().replace(GUARDED_FORMULA, '');
}

function numberIn(cell: string): number | undefined {
  const n = Number(cell);
  return cell !== '' && Number.isFinite(n) ? n : undefined;
}

/**
 * One guest per row after the header whose name cell is filled, or null when
 * the header has no name column. Columns are found by the first header cell
 * holding a key, in lower case, wherever they stand.
 */
export function guestsFromRows(rows: readonly string[][]): ImportedGuest[] | null {
  const [header, ...body] = rows;
  const heads = (header ?? []).map((h) => cleanCell(h).toLowerCase());
  const column = (key: string) => {
    const at = heads.findIndex((h) => h.includes(key));
    return at < 0 ? null : at;
  };
  const nameAt = column('name');
  if (nameAt === null) return null;
  const at = {
    mail: column('mail'),
    phone: column('phone'),
    house: column('house'),
    family: column('family'),
    adult: column('adult'),
    child: column('child'),
    side: column('side'),
  };
  const guests: ImportedGuest[] = [];
  for (const row of body) {
    const cell = (index: number | null) => (index === null ? '' : cleanCell(row[index]));
    const name = cell(nameAt);
    if (!name) continue;
    guests.push({
      name,
      email: cell(at.mail),
      phone: cell(at.phone),
      household: cell(at.house) || cell(at.family),
      adults: numberIn(cell(at.adult)) || 1,
      children: numberIn(cell(at.child)) ?? 0,
      side: cell(at.side),
      rsvp: 'invited',
    });
  }
  return guests;
}

/** The guests of a CSV text (a leading byte-order mark is dropped); null without a name column. */
export async function guestsFromCsv(text: string): Promise<ImportedGuest[] | null> {
  const { default: Papa } = await import('papaparse');
  const parsed = Papa.parse<string[]>(text.replace(/^\uFEFF/, ''), { skipEmptyLines: 'greedy' });
  return guestsFromRows(parsed.data);
}
