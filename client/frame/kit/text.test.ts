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
  test.each([
    ['a comma', 'a,b', '"a,b"'],
    ['double quotes', 'say "hi" "x"', '"say ""hi"" ""x"""'],
    ['a line feed', 'line\nbreak', '"line\nbreak"'],
    ['a carriage return', 'cr\ronly', '"cr\ronly"'],
    ['a Windows line break', 'two\r\nlines', '"two\r\nlines"'],
    ['spaces at its ends', ' pad ', ' pad '],
    ['nothing', null, ''],
    ['no value', undefined, ''],
    ['a number', 3, '3'],
  ])('a cell holding %s', (_, cell, written) => {
    expect(toCsv([[cell, 'next']])).toBe(`${written},next`);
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

  test('cells starting with a tab or a carriage return are guarded too, the latter also quoted', () => {
    expect(toCsv([['\t=1+2', '\r=1+2', '\tplain']])).toBe(`'\t=1+2,"'\r=1+2",'\tplain`);
  });
});
