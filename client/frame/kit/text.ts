// Plain helpers: relative time, CSV text and saving a text as a file.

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
