import { describe, expect, test } from 'vitest';
import { decodeText, readTextFile, relativeTime, toCsv } from './text';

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

describe('reading a text file', () => {
  const utf8 = (text: string) => [...new TextEncoder().encode(text)];
  /** A byte-order mark, then each UTF-16 code unit low byte first or high byte first. */
  const utf16 = (text: string, littleEndian: boolean) =>
    `\uFEFF${text}`.split('').flatMap((c) => {
      const unit = c.charCodeAt(0);
      return littleEndian ? [unit & 0xff, unit >> 8] : [unit >> 8, unit & 0xff];
    });
  // A spreadsheet's "Unicode text" export: tab-separated, one row a line.
  const unicodeText = 'Name\tAdults\r\nZoë Ångström\t2\r\nJosé Peña\t1';
  // What a spreadsheet's plain CSV export writes on a western-European desktop.
  const windows1252 = [
    ...[0x4e, 0x61, 0x6d, 0x65, 0x0d, 0x0a], // Name\r\n
    ...[0x52, 0x65, 0x6e, 0xe9, 0x65, 0x20, 0x4d, 0xfc, 0x6c, 0x6c, 0x65, 0x72, 0x0d, 0x0a], // Renée Müller
    ...[0x4a, 0x6f, 0x73, 0xe9, 0x20, 0x50, 0x65, 0xf1, 0x61], // José Peña
    ...[0x2c, 0x93, 0x80, 0x35, 0x94, 0x2c, 0x96], // ,“€5”,–
  ];

  test.each([
    ['plain ASCII', [...utf8('Name,Adults\nBo,2')], 'Name,Adults\nBo,2'],
    ['UTF-8', utf8('Renée Müller,€5'), 'Renée Müller,€5'],
    ['UTF-8 after a byte-order mark', [0xef, 0xbb, 0xbf, ...utf8('José Peña')], 'José Peña'],
    ['windows-1252', windows1252, 'Name\r\nRenée Müller\r\nJosé Peña,“€5”,–'],
    ['bytes that are not UTF-8 after a byte-order mark', [0xef, 0xbb, 0xbf, 0xe9], 'ï»¿é'],
    ['UTF-16 low byte first after its byte-order mark', utf16(unicodeText, true), unicodeText],
    ['UTF-16 high byte first after its byte-order mark', utf16(unicodeText, false), unicodeText],
    ['UTF-16 with a character beyond 16 bits', utf16('Ana 🎉', true), 'Ana 🎉'],
  ])('%s', async (_, bytes, text) => {
    expect(decodeText(new Uint8Array(bytes))).toBe(text);
    expect(await readTextFile(new Blob([new Uint8Array(bytes)]))).toBe(text);
  });
});
