// Builds one of the window tests' pages (a folder with index.html) into the
// folder given as second argument. The pages that load the update check find
// the test feed at the address below, inside the window's own loopback.
import { build } from 'vite';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { TEST_FEED_BASE } from './updates-page/feed.mjs';

const [pageDir, outArg] = process.argv.slice(2);
const root = resolve(pageDir);
const version = readFileSync(new URL('../../VERSION', import.meta.url), 'utf8').trim();

await build({
  configFile: false,
  root,
  base: './',
  logLevel: 'warn',
  define: {
    'import.meta.env.QV_VERSION': JSON.stringify(version),
    'import.meta.env.QV_UPDATE_FEED_BASE': JSON.stringify(TEST_FEED_BASE),
  },
  build: { outDir: resolve(outArg), emptyOutDir: true, target: 'es2022' },
});
