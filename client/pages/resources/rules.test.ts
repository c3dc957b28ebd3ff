import { describe, expect, test } from 'vitest';
import { makeState, task } from '../../testing/state';
import type { BudgetItem, FileRecord, VendorRecord } from '../../model';
import { toCsv } from '../../frame/kit/text';
import { budgetCategories, budgetCsvRows, categoryBar, dueChip, newBudgetItem, sortedBudgetItems } from './budget';
import { contactEntries, groupByCategory } from './contacts';
import { fileAttachmentLabel, newestFirst, sizeText } from './files';
import { mailHref, telHref } from '../../frame/kit/links';
import { byScore, riskGlyph, riskScore } from './risks';
import { byCategory, moneyPosition } from './vendors';

const NOW = Date.UTC(2026, 5, 1, 12);
const DAY = 86_400_000;
const vendor = (id: string, fields: Partial<VendorRecord> = {}): VendorRecord => ({ id, name: id, ...fields });

describe('vendors', () => {
  test('sort by category in text order, one category keeping the collection order', () => {
    const list = [
      vendor('v1', { category: 'Venue' }),
      vendor('v2', { category: 'Catering' }),
      vendor('v3', { category: 'AV And Lighting' }),
      vendor('v4', { category: 'Catering' }),
      vendor('v5'),
    ];
    expect(byCategory(list).map((v) => v.id)).toEqual(['v5', 'v3', 'v2', 'v4', 'v1']);
  });

  test.each([
    ['no quote: no money block', {}, null],
    ['quote emptied to 0: minus what was paid', { quote: 0, paid: 400 }, { balance: -400 }],
    [
      'open balance, due tomorrow',
      { quote: 1000, paid: 400, payDue: NOW + DAY },
      { balance: 600, due: { at: NOW + DAY, late: false } },
    ],
    [
      'open balance, due yesterday',
      { quote: 1000, payDue: NOW - DAY },
      { balance: 1000, due: { at: NOW - DAY, late: true } },
    ],
    ['paid in full: no chip', { quote: 1000, paid: 1000, payDue: NOW - DAY }, { balance: 0 }],
    ['the deposit does not count', { quote: 1000, deposit: 300 }, { balance: 1000 }],
  ])('%s', (_name, fields, expected) => {
    expect(moneyPosition(vendor('v', fields as Partial<VendorRecord>), NOW)).toEqual(expected);
  });
});

describe('risks', () => {
  test.each([
    ['high', 'high', 9, '🔴'],
    ['medium', 'medium', 4, '🟡'],
    ['low', 'high', 3, '🟡'],
    ['low', 'medium', 2, '🟢'],
  ] as const)('impact %s and probability %s score %i', (impact, probability, score, glyph) => {
    expect(riskScore({ impact, probability })).toBe(score);
    expect(riskGlyph(score)).toBe(glyph);
  });

  test('highest score first, equal scores in collection order', () => {
    const risks = [
      { id: 'r1', title: 'a', impact: 'medium', probability: 'medium' },
      { id: 'r2', title: 'b', impact: 'low', probability: 'low' },
      { id: 'r3', title: 'c', impact: 'high', probability: 'high' },
      { id: 'r4', title: 'd', impact: 'high', probability: 'low' },
      { id: 'r5', title: 'e', impact: 'medium', probability: 'medium' },
    ] as const;
    expect(byScore([...risks]).map((r) => r.id)).toEqual(['r3', 'r1', 'r5', 'r4', 'r2']);
  });
});

describe('contacts', () => {
  test('own contacts first, then vendors that can be reached, grouped in order of appearance', () => {
    const s = makeState({
      contact: [
        { id: 'c1', name: 'Dr Fox', category: 'First Aid', phone: '112' },
        { id: 'c2', name: '', category: '' },
      ],
      vendor: [
        vendor('v1', { name: 'Tasty', category: 'Catering', contact: 'Cy', email: 'cy@tasty.example' }),
        vendor('v2', { name: 'Silent', category: 'Catering' }),
        vendor('v3', { name: 'Loud', category: 'Catering', phone: '555', del: true }),
        vendor('v4', { name: 'Bloom', category: 'First Aid', phone: '777' }),
      ],
    });
    const groups = groupByCategory(contactEntries(s));
    expect(groups.map(([category, entries]) => [category, entries.map((e) => e.name)])).toEqual([
      ['First Aid', ['Dr Fox', 'Bloom']],
      ['', ['']],
      ['Catering', ['Cy (Tasty)']],
    ]);
  });

  test.each([
    ['+49 30 1234567', 'tel:+49%2030%201234567'],
    ['555;ext=1&x', 'tel:555%3Bext%3D1%26x'],
  ])('phone %s links as %s', (phone, href) => expect(telHref(phone)).toBe(href));

  test.each([
    ['ann@example.org', 'mailto:ann@example.org'],
    ['a@b.c?bcc=eve@evil.example&body=hi', 'mailto:a@b.c%3Fbcc%3Deve@evil.example%26body%3Dhi'],
  ])('address %s links as %s', (email, href) => expect(mailHref(email)).toBe(href));
});

describe('files', () => {
  const s = makeState({ task: [task('ta1', { title: 'Book band' }), task('ta2', { del: true })] });
  test.each([
    [undefined, 'Event'],
    [{ kind: 'task', id: 'ta1' }, 'Book band'],
    [{ kind: 'task', id: 'ta2' }, 'Task'],
    [{ kind: 'message', id: '' }, 'Chat'],
    [{ kind: 'budget', id: 'bu1' }, 'budget'],
  ])('attached to %j shows %s', (attach, label) => {
    expect(fileAttachmentLabel(s, { id: 'f', name: 'f', attach } as FileRecord)).toBe(label);
  });

  test.each([
    [512, '1 KB'],
    [400, '0 KB'],
    [1536, '2 KB'],
    [undefined, '0 KB'],
  ])('%s bytes show as %s', (bytes, text) => expect(sizeText(bytes)).toBe(text));

  test('newest first, deleted files left out', () => {
    const files = makeState({
      file: [
        { id: 'f1', name: 'a', ts: 1 },
        { id: 'f2', name: 'b', ts: 3 },
        { id: 'f3', name: 'c', ts: 2, del: true },
        { id: 'f4', name: 'd', ts: 2 },
      ],
    });
    expect(newestFirst(files).map((f) => f.id)).toEqual(['f2', 'f4', 'f1']);
  });
});

describe('budget', () => {
  const item = (id: string, fields: Partial<BudgetItem>): BudgetItem => ({ id, label: id, ...fields });

  test('categories in text order add up their costs and planned sums', () => {
    const s = makeState({
      budget: [
        item('b1', { category: 'Venue', planned: 1000, actual: 1200 }),
        item('b2', { category: 'Catering', planned: 500, actual: 0, estimate: 500 }),
        item('b3', { category: 'Venue', estimate: 300 }),
        item('b4', { category: 'Catering', estimate: 500, del: true }),
      ],
    });
    const sorted = sortedBudgetItems(s);
    expect(newBudgetItem(sorted).category).toBe('Catering');
    expect(newBudgetItem([]).category).toBe('Miscellaneous');
    expect(budgetCategories(sorted)).toEqual([
      { name: 'Catering', items: [s.budget.b2], cost: 0, planned: 500 },
      { name: 'Venue', items: [s.budget.b1, s.budget.b3], cost: 1500, planned: 1000 },
    ]);
  });

  test.each([
    [
      { cost: 1200, planned: 1000 },
      { pct: 100, over: true },
    ],
    [
      { cost: 250, planned: 1000 },
      { pct: 25, over: false },
    ],
    [
      { cost: 250, planned: 0 },
      { pct: 0, over: false },
    ],
  ])('bar of %j', (c, bar) => expect(categoryBar(c)).toEqual(bar));

  test('the due chip goes once the paid amount reaches the cost', () => {
    expect(dueChip(item('b', { estimate: 500, paid: 100, due: NOW - DAY }), NOW)).toEqual({
      at: NOW - DAY,
      late: true,
    });
    expect(dueChip(item('b', { estimate: 500, paid: 500, due: NOW - DAY }), NOW)).toBeNull();
  });

  test('the export parses back to the items, with full dates in the event zone and formulas defused', () => {
    // 23:30 UTC on New Year's Eve is already the next year in Auckland.
    const due = Date.UTC(2026, 11, 31, 23, 30);
    const items = [
      item('b1', { category: 'Venue', label: 'Hall, deposit', planned: 1000, estimate: 900.5, due }),
      item('b2', { category: 'Bar', label: '=SUM(A1:A9)', paid: -20 }),
    ];
    const csv = toCsv(budgetCsvRows(items, 'Pacific/Auckland'));
    expect(csv.split('\n')).toEqual([
      'Category,Item,Planned,Estimate,Actual,Paid,Due',
      'Venue,"Hall, deposit",1000,900.5,,,2027-01-01',
      "Bar,'=SUM(A1:A9),,,,-20,",
    ]);
    expect(toCsv(budgetCsvRows([], 'UTC'))).toBe('Category,Item,Planned,Estimate,Actual,Paid,Due');
    expect(budgetCsvRows(items, 'No/Such_Zone')[1][6]).toBe('2026-12-31');
  });
});
