// @vitest-environment happy-dom
// @vitest-environment-options {"url": "https://plan.example.org/app/"}
import { describe, expect, test } from 'vitest';
import { toCsv } from '../../../frame/kit/text';
import type { GuestRecord } from '../../../model';
import { guestsFromCsv, guestsFromRows } from './guestCsv';
import { guestCsvRows } from './guestList';

const pick = (guests: { name: string; household?: string; adults?: number | null; children?: number | null }[]) =>
  guests.map(({ name, household, adults, children }) => ({ name, household, adults, children }));

describe('guest import: columns by header', () => {
  test('finds every column by its key wherever it stands, and the household by "family"', () => {
    const rows = [
      ['Guest Name', 'E-mail', 'Mobile Phone', 'Family', 'Adults', 'Children'],
      ['Ada Lovelace', 'ada@example.com', '+44 1', 'Lovelace', '2', '1'],
    ];
    expect(guestsFromRows(rows)).toEqual([
      {
        name: 'Ada Lovelace',
        email: 'ada@example.com',
        phone: '+44 1',
        household: 'Lovelace',
        adults: 2,
        children: 1,
        side: '',
        rsvp: 'invited',
      },
    ]);
  });

  test.each([
    ['0', 'x', 1, 0],
    ['', '', 1, 0],
    ['many', '2', 1, 2],
    ['3', 'two', 3, 0],
  ])('adults %j and children %j import as %i and %i', (adults, children, wantAdults, wantChildren) => {
    const [guest] = guestsFromRows([
      ['Name', 'Adults', 'Children'],
      ['Bo', adults, children],
    ])!;
    expect([guest.adults, guest.children]).toEqual([wantAdults, wantChildren]);
  });

  test('rows without a name are skipped; without a name column nothing is imported', () => {
    expect(
      pick(
        guestsFromRows([
          ['Name', 'Side'],
          ['', 'bride'],
          ['  ', 'groom'],
          ['Cy', 'groom'],
        ])!,
      ),
    ).toEqual([{ name: 'Cy', household: '', adults: 1, children: 0 }]);
    expect(
      guestsFromRows([
        ['E-mail', 'Phone'],
        ['a@b.c', '1'],
      ]),
    ).toBeNull();
    expect(guestsFromRows([])).toBeNull();
  });
});

describe('guests.csv', () => {
  test('holds the stored fields, the full check-in date and time, and the encoded link once the guest has a token', () => {
    const guests: GuestRecord[] = [
      {
        id: 'g1',
        name: 'Ada',
        household: 'Lovelace',
        rsvp: 'no_response',
        adults: 2,
        children: 1,
        meal: 'Fish',
        dietary: 'No nuts',
        table: '4',
        token: 'tok/1',
        checkedIn: Date.UTC(2020, 0, 15, 9, 30),
      },
      { id: 'g2', name: 'Bo' },
    ];
    expect(toCsv(guestCsvRows('ev 1', guests)).split('\n')).toEqual([
      'Name,Household,RSVP,Adults,Children,Meal,Dietary,Table,Checked In,RSVP Link',
      `Ada,Lovelace,no_response,2,1,Fish,No nuts,4,"Jan 15, 2020, 9:30 AM",https://plan.example.org/app/#/rsvp/ev%201/tok%2F1`,
      'Bo,,,,,,,,,',
    ]);
  });
});

describe('guest import: the file', () => {
  test('quoted cells keep commas, doubled quotes and line breaks; CRLF, a BOM and blank lines are fine', async () => {
    const text =
      '\uFEFFName,Household,Adults\r\n' +
      '"Smith, Jane","The ""Smiths""",2\r\n' +
      '\r\n' +
      '"Line\nBreak",,\r\n' +
      'Plain,  Spaced  ,1\r\n';
    expect(pick((await guestsFromCsv(text))!)).toEqual([
      { name: 'Smith, Jane', household: 'The "Smiths"', adults: 2, children: 0 },
      { name: 'Line\nBreak', household: '', adults: 1, children: 0 },
      { name: 'Plain', household: 'Spaced', adults: 1, children: 0 },
    ]);
  });

  test('an empty file or one without a name column gives no guests', async () => {
    expect(await guestsFromCsv('')).toBeNull();
    expect(await guestsFromCsv('\uFEFF\r\n')).toBeNull();
    expect(await guestsFromCsv('Email\na@b.c\n')).toBeNull();
  });

  test('an exported list imports as the same guests, formula-guarded cells included', async () => {
    const guests: GuestRecord[] = [
      { id: 'g1', name: 'Smith, Jane "JJ"', household: 'Smith\nfamily', adults: 2, children: 1, rsvp: 'accepted' },
      { id: 'g2', name: '=HYPERLINK("x")', household: '+Plus', adults: 1, children: 0, token: 't2' },
      { id: 'g3', name: '@Ann', household: '-5', adults: 3, children: 2, checkedIn: Date.UTC(2026, 5, 1, 9) },
    ];
    const csv = toCsv(guestCsvRows('ev1', guests));
    expect(csv).toContain(`"'=HYPERLINK(""x"")"`);
    expect(pick((await guestsFromCsv(csv))!)).toEqual(pick(guests));
  });
});
