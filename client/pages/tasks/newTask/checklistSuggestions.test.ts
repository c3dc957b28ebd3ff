import { describe, expect, it } from 'vitest';
import { CHECKLIST_SUGGESTIONS, suggestChecklist } from './checklistSuggestions';

const row = (n: number) => [...CHECKLIST_SUGGESTIONS[n - 1]!.items];

describe('suggestChecklist', () => {
  it('holds 16 rows and 98 texts', () => {
    expect(CHECKLIST_SUGGESTIONS).toHaveLength(16);
    expect(CHECKLIST_SUGGESTIONS.reduce((n, r) => n + r.items.length, 0)).toBe(98);
  });

  it.each([
    ['Book photographer', 1],
    ['BOOK PHOTOGRAPHER', 1],
    ['Dinner after the rehearsal', 2],
    ['Print place cards', 8],
    ['Groom suit fitting', 9],
    ['Husband speech', 4],
    ['Save seats', 13],
    ['Send thank-you cards', 8],
    ['Write thank-you notes', 15],
    ['Apply for the alcohol license', 16],
    ['Noise licence', 16],
    ['Seating plan', 12],
  ])('%s gets row %i', (title, n) => {
    expect(suggestChecklist(title)).toEqual(row(n));
  });

  it('gives nothing when no row matches', () => {
    expect(suggestChecklist('Pick ties')).toEqual([]);
  });

  it('gives a copy the caller may change', () => {
    suggestChecklist('photographer').push('x');
    expect(suggestChecklist('photographer')).toEqual(row(1));
  });
});
