// Plain helpers: relative time, CSV text, and saving and reading a text file.

const halfUp = (x: number) => Math.floor(x + 0.5);

export function relativeTime(when: number, now: number = Date.now()): string {
  const d = when - now;
  const m = halfUp(Math.abs(d) / 60_000);
  if (m < 1) return 'now';
  const amount = m < 60 ? `${m} min` : m < 2880 ? `${halfUp(m / 60)} h` : `${halfUp(m / 1440)} days`;
  return d > 0 ? `in ${amount}` : `${amount} ago`;
}

export type CsvCell = string | number | null | undefined;

// A cell that starts like a formula would run in a spreadsheet: it gets a
// leading apostrophe unless it is a plain number. A leading tab or carriage
// return counts too, as spreadsheets skip it before reading the formula.
const FORMULA_START = /^[=+\-@\t\r]/;
const PLAIN_NUMBER = /^[+-]?\d+(\.\d+)?$/;
// A lone carriage return ends a row in spreadsheets just as a line feed does.
const NEEDS_QUOTES = /[",\r\n]/;

function csvCell(cell: CsvCell): string {
  let text = cell === null || cell === undefined ? '' : String(cell);
  if (FORMULA_START.test(text) && !PLAIN_NUMBER.test(text)) text = `'${text}`;
  return NEEDS_QUOTES.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

export function toCsv(rows: CsvCell[][]): string {
  return rows.map((row) => row.map(csvCell).join(',')).join('\n');
}

export function downloadFile(name: string, content: string, type = 'text/plain'): void {
  const url = URL.createObjectURL(new Blob([content], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 2000);
}

const UTF8 = new TextDecoder('utf-8', { fatal: true });

// Windows-1252 is Latin-1 except for 0x80-0x9F, which hold these (five of them
// unassigned and kept as their control characters). Decoded by hand because
// some runtimes' TextDecoder takes the label as plain Latin-1.
const WINDOWS_1252_HIGH = '€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ';

function decodeWindows1252(bytes: Uint8Array): string {
  let text = '';
  for (const byte of bytes) {
    text += byte >= 0x80 && byte < 0xa0 ? WINDOWS_1252_HIGH[byte - 0x80] : String.fromCharCode(byte);
  }
  return text;
}

/** The UTF-16 decoder a leading byte-order mark names; it drops the mark. */
function utf16By(bytes: Uint8Array): TextDecoder | undefined {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder('utf-16le');
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder('utf-16be');
  return undefined;
}

/**
 * The text of a file's bytes: UTF-16 after its byte-order mark, as a
 * spreadsheet's "Unicode text" export writes it; UTF-8 (a leading byte-order
 * mark dropped) when they are valid UTF-8; else windows-1252, the code page a
 * spreadsheet's plain CSV export writes on many desktops. Taking such bytes as
 * UTF-8 would turn every accented letter into a replacement character.
 */
export function decodeText(bytes: Uint8Array): string {
  const utf16 = utf16By(bytes);
  if (utf16) return utf16.decode(bytes);
  try {
    return UTF8.decode(bytes);
  } catch {
    return decodeWindows1252(bytes);
  }
}

export async function readTextFile(file: Blob): Promise<string> {
  return decodeText(new Uint8Array(await file.arrayBuffer()));
}
