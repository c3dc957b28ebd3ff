import { describe, expect, test } from 'vitest';
import { relativeTime, toCsv } from './text';

const MIN = 60_000;
const now = Date.UTC(2026, 5, 1, 12);

describe('relativeTime', () => {
  test.each([
    [0, 'now'],
    [29_000, 'now'],
    [30_000, 'in 1 min'],
    [-90 * MIN, '2 h ago'],
    [59 * MIN + 29_000, 'in 59 min'],
    [59 * MIN + 30_000, 'in 1 h'],
    [47 * 60 * MIN + 50 * MIN, 'in 48 h'],
    [-48 * 60 * MIN, '2 days ago'],
    [10 * 24 * 60 * MIN, 'in 10 days'],
  ])('%i ms from now reads %s', (d, text) => {
    expect(relativeTime(now + d, now)).toBe(text);
  });
});

describe('toCsv', () => {
  test('quotes commas, quotes and line feeds only, and leaves absent cells empty', () => {
    expect(toCsv([['a,b', 'say "hi" "x"', null, 3]])).toBe('"a,b","say ""hi"" ""x""",,3');
    expect(toCsv([['line\nbreak', 'cr\ronly', undefined, ' pad ']])).toBe('"line\nbreak",cr\ronly,, pad ');
  });

  test('joins rows with a single line feed and adds nothing at the end', () => {
    expect(toCsv([])).toBe('');
    expect(toCsv([['a'], ['b', 2]])).toBe('a\nb,2');
  });

  test('cells that a spreadsheet would run as formulas get an apostrophe; plain numbers do not', () => {
    expect(toCsv([['=SUM(A1)', '+1 555', '-x', '@cmd', '-5', '+2.5', -3]])).toBe(
      "'=SUM(A1),'+1 555,'-x,'@cmd,-5,+2.5,-3",
    );
  });
});
