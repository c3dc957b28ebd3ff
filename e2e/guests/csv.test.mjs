// Guests from a CSV file and back: quoted commas, quotes and line breaks come
// through, an exported list imported again gives the same guests, and a file
// in the windows-1252 code page or in UTF-16 keeps its accented letters.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, readFile, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { checkPage } from '../lib/browser.mjs';
import { parseCsv } from '../resources/helpers.mjs';
import { startGuests, storedGuests } from './helpers.mjs';

const { server, leadEvent, openGuests } = await startGuests();

// Rows end in CR LF as spreadsheets write them; the break inside the quoted name is a line feed.
const CSV = [
  'Guest Name,E-mail,Family,Adults,Children',
  '"Smith, Jane",jane@example.com,"The ""Smiths""",2,1',
  '"Bud ""The Rock"" O\'Neil",,,1,0',
  '"Line\nBreak",,"Two, Lines",,',
  '=SUM(1+1),,,3,',
  ',nobody@example.com,,1,',
].join('\r\n');

const EXPECTED = [
  { name: 'Smith, Jane', household: 'The "Smiths"', adults: 2, children: 1 },
  { name: 'Bud "The Rock" O\'Neil', household: '', adults: 1, children: 0 },
  { name: 'Line\nBreak', household: 'Two, Lines', adults: 1, children: 0 },
  { name: '=SUM(1+1)', household: '', adults: 3, children: 0 },
];

const comparable = (guests) =>
  guests
    .map(({ name, household, adults, children }) => ({ name, household, adults, children }))
    .sort((a, b) => a.name.localeCompare(b.name));

// The file goes through the disk: the browser reads a path at once, a buffer of megabytes slowly.
async function importFile(page, name, content) {
  const path = join(await mkdtemp(join(tmpdir(), 'qv-csv-')), name);
  await writeFile(path, content);
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'Import CSV' }).click();
  await (await chooser).setFiles(path);
}

test('a CSV with quoted commas, quotes and line breaks imports, exports and imports again as the same guests', async () => {
  const { lead, eventId } = await leadEvent('ann.csv@example.com');
  const { page } = await openGuests(lead.token, eventId);

  await importFile(page, 'guests.csv', CSV);
  await page.getByText('Imported 4 guests.').waitFor();
  assert.deepEqual(comparable(await storedGuests(server, eventId, lead.token)), comparable(EXPECTED));
  await page.getByText('Line\nBreak', { exact: true }).waitFor();
  await checkPage(page, 'guests-list');

  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Export' }).click();
  const file = await download;
  assert.equal(file.suggestedFilename(), 'guests.csv');
  const exported = await readFile(await file.path(), 'utf8');
  const rows = parseCsv(exported);
  assert.deepEqual(rows[0], [
    'Name',
    'Household',
    'RSVP',
    'Adults',
    'Children',
    'Meal',
    'Dietary',
    'Table',
    'Checked In',
    'RSVP Link',
  ]);
  assert.deepEqual(
    rows.slice(1).map((r) => r[0]),
    ["'=SUM(1+1)", 'Bud "The Rock" O\'Neil', 'Line\nBreak', 'Smith, Jane'],
  );
  // Each guest's link is its own private page.
  const links = rows.slice(1).map((r) => r[9]);
  assert.equal(new Set(links).size, 4);
  for (const link of links) assert.match(link, new RegExp(`^${server.url}/#/rsvp/${eventId}/[A-Za-z0-9_-]{22,}$`));

  const second = await leadEvent('ann.csv@example.com');
  const again = await openGuests(second.lead.token, second.eventId);
  await importFile(again.page, 'guests.csv', exported);
  await again.page.getByText('Imported 4 guests.').waitFor();
  assert.deepEqual(comparable(await storedGuests(server, second.eventId, lead.token)), comparable(EXPECTED));
});

// A spreadsheet's plain CSV export writes the desktop's code page, not UTF-8.
const WINDOWS_1252 = { '€': 0x80, '“': 0x93, '”': 0x94 };
const inWindows1252 = (text) => Buffer.from([...text].map((c) => WINDOWS_1252[c] ?? c.charCodeAt(0)));

test('a CSV saved in the windows-1252 code page imports with its accented names intact', async () => {
  const { lead, eventId } = await leadEvent('ann.cp1252@example.com');
  const { page } = await openGuests(lead.token, eventId);
  const csv = ['Name,Family,Adults', 'Renée Müller,“Café €”,2', 'José Peña,,1'].join('\r\n');
  await importFile(page, 'guests-1252.csv', inWindows1252(csv));
  await page.getByText('Imported 2 guests.').waitFor();
  await page.getByText('José Peña', { exact: true }).waitFor();
  assert.deepEqual(comparable(await storedGuests(server, eventId, lead.token)), [
    { name: 'José Peña', household: '', adults: 1, children: 0 },
    { name: 'Renée Müller', household: '“Café €”', adults: 2, children: 0 },
  ]);
});

// A spreadsheet's "Unicode text" export: UTF-16 low byte first after its byte-order mark, tab-separated.
test('a tab-separated UTF-16 file imports its three names intact', async () => {
  const { lead, eventId } = await leadEvent('ann.utf16@example.com');
  const { page } = await openGuests(lead.token, eventId);
  const text = ['Name\tFamily\tAdults', 'Zoë Ångström\tNordström\t2', 'José Peña\t\t1', 'Mei 陈\t\t3'].join('\r\n');
  await importFile(page, 'guests.txt', Buffer.from(`\uFEFF${text}\r\n`, 'utf16le'));
  await page.getByText('Imported 3 guests.').waitFor();
  await page.getByText('Zoë Ångström', { exact: true }).waitFor();
  assert.deepEqual(comparable(await storedGuests(server, eventId, lead.token)), [
    { name: 'José Peña', household: '', adults: 1, children: 0 },
    { name: 'Mei 陈', household: '', adults: 3, children: 0 },
    { name: 'Zoë Ångström', household: 'Nordström', adults: 2, children: 0 },
  ]);
});

test('a file without a name column imports nothing and says so', async () => {
  const { lead, eventId } = await leadEvent('ann.noname@example.com');
  const { page } = await openGuests(lead.token, eventId);
  await importFile(page, 'contacts.csv', 'E-mail,Phone\nann@example.com,555\n');
  await page.getByText('The first row must have a Name column.').waitFor();
  assert.deepEqual(await storedGuests(server, eventId, lead.token), []);
  await page.getByText('No guests yet.').waitFor();
});

test('a list longer than the service takes in one message is imported whole, and the count says so', async () => {
  const { lead, eventId } = await leadEvent('ann.long@example.com');
  const { page } = await openGuests(lead.token, eventId);
  const rows = Array.from({ length: 1500 }, (_, i) => `Guest ${i},${1 + (i % 3)}`);
  await importFile(page, 'long.csv', ['Name,Adults', ...rows].join('\n'));
  await page.getByText('Imported 1500 guests.').waitFor({ timeout: 60_000 });
  const stored = await storedGuests(server, eventId, lead.token);
  assert.equal(stored.length, 1500);
  assert.equal(new Set(stored.map((g) => g.name)).size, 1500);
});

// The toast counts the operations the service acknowledged, each after its commit.
test('an import larger than one socket message (1,000 long names, 9 MB) is acknowledged whole', async () => {
  const { lead, eventId } = await leadEvent('ann.big@example.com');
  const { page } = await openGuests(lead.token, eventId);
  const rows = Array.from({ length: 1000 }, (_, i) => `Guest ${i} ${'n'.repeat(9000)},1`);
  await importFile(page, 'big.csv', ['Name,Adults', ...rows].join('\n'));
  await page.getByText('Imported 1000 guests.').waitFor({ timeout: 180_000 });
});
