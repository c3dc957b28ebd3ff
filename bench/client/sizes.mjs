// The production build's file sizes, raw and brotli, per file and in total,
// against the embedded-file table the desktop shell is measured by (the goal
// is at most half of each), and what a first visit loads before the events
// home can be used. Run after `npm run build`:
//   node bench/client/sizes.mjs [client/dist]
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, posix, relative } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';

// The reference table: file role, pattern of the built name, brotli bytes, raw bytes.
// A built name is the module's name, "-", then a hash, which may hold any letters.
const REFERENCE = [
  ['main script', /^assets\/index-.*\.js$/, 122_586, 460_183],
  ['open-URL binding', /^assets\/openUrlBinding-.*\.js$/, 131, 167],
  ['page shell', /^index\.html$/, 366, 902],
  ['install icon 512', /^icon-512\.png$/, 28_708, 29_700],
  ['product mark', /^quorvel-mark\.svg$/, 457, 999],
  ['QR decoder', /^assets\/\w*(zxing|qr|decode)\w*-.*\.js$/i, 37_626, 129_986],
  ['install manifest', /^manifest\.webmanifest$/, 351, 717],
  ['service worker', /^sw\.js$/, 902, 2_193],
  ['update-check module', /^assets\/\w*update\w*-.*\.js$/i, 3_141, 7_661],
  ['maker mark', /^hv-mark\.svg$/, 1_181, 2_760],
  ['install icon 192', /^icon-192\.png$/, 9_932, 9_952],
  ['stylesheet', /^assets\/.*\.css$/, 3_191, 12_677],
];
const REFERENCE_TOTAL_BROTLI = 208_914;

function filesUnder(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? filesUnder(path) : [path];
  });
}

const brotli = (bytes) =>
  brotliCompressSync(bytes, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  }).length;

/** The scripts and style sheet the page shell names, "./x.js" or "/assets/x.js". */
const SHELL_FILE = /(?:src|href)="(?:\.?\/)?(assets\/[^"]+\.(?:js|css))"/g;
/** A static import in a built script; `import("…")` loads on use and does not match. */
const STATIC_IMPORT = /\bimport\s*(?:[^"'();]*?\bfrom\s*)?["'](\.\/[^"']+\.js)["']/g;

/** The page shell, the files it names and every script those import statically. */
function loadedFirst(dist) {
  const shell = readFileSync(join(dist, 'index.html'), 'utf8');
  const seen = new Set(['index.html']);
  const queue = [...shell.matchAll(SHELL_FILE)].map((m) => m[1]);
  while (queue.length) {
    const file = queue.pop();
    if (seen.has(file)) continue;
    seen.add(file);
    if (!file.endsWith('.js')) continue;
    for (const m of readFileSync(join(dist, file), 'utf8').matchAll(STATIC_IMPORT))
      queue.push(posix.join(posix.dirname(file), m[1]));
  }
  return seen;
}

const pct = (part, whole) => `${((100 * part) / whole).toFixed(1)}%`;
const num = (n) => n.toLocaleString('en-US');

export default function measureSizes(dist = 'client/dist') {
  const rows = filesUnder(dist).map((path) => {
    const bytes = readFileSync(path);
    return { file: relative(dist, path).split('\\').join('/'), raw: bytes.length, br: brotli(bytes) };
  });
  rows.sort((a, b) => b.br - a.br);
  console.log(
    'file'.padEnd(46),
    'raw'.padStart(10),
    'brotli'.padStart(9),
    '  reference (brotli / raw)      share of reference',
  );
  for (const r of rows) {
    const ref = REFERENCE.find(([, pattern]) => pattern.test(r.file));
    const versus = ref
      ? `${ref[0].padEnd(20)} ${num(ref[2]).padStart(7)} / ${num(ref[3]).padStart(7)}   ${pct(r.br, ref[2])} / ${pct(r.raw, ref[3])}`
      : '(no reference entry)';
    console.log(r.file.padEnd(46), num(r.raw).padStart(10), num(r.br).padStart(9), ' ', versus);
  }
  const totalRaw = rows.reduce((n, r) => n + r.raw, 0);
  const totalBr = rows.reduce((n, r) => n + r.br, 0);
  console.log(
    'total'.padEnd(46),
    num(totalRaw).padStart(10),
    num(totalBr).padStart(9),
    ' ',
    `all files ${num(REFERENCE_TOTAL_BROTLI)} brotli   ${pct(totalBr, REFERENCE_TOTAL_BROTLI)}`,
  );
  const main = rows.find((r) => REFERENCE[0][1].test(r.file));
  if (main) {
    console.log(
      `main script: ${pct(main.raw, REFERENCE[0][3])} of the reference raw, ${pct(main.br, REFERENCE[0][2])} brotli (goal: at most 40%)`,
    );
  }
  console.log(`all files: ${pct(totalBr, REFERENCE_TOTAL_BROTLI)} of the reference brotli total (goal: at most 50%)`);
  const first = rows.filter((r) => loadedFirst(dist).has(r.file));
  const firstBr = first.reduce((n, r) => n + r.br, 0);
  const firstScripts = first.filter((r) => r.file.endsWith('.js'));
  const firstScriptsBr = firstScripts.reduce((n, r) => n + r.br, 0);
  console.log(
    `before the events home is interactive: ${first.map((r) => r.file).join(', ')}: ${num(firstBr)} B brotli;`,
    `its ${firstScripts.length} script(s) ${num(firstScriptsBr)} B = ${pct(firstScriptsBr, REFERENCE[0][2])} of the reference main script`,
  );
  return { rows, totalRaw, totalBr };
}

if (import.meta.url === `file://${process.argv[1]}`) measureSizes(process.argv[2]);
