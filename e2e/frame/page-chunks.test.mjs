// How the build splits the client: the first script holds the frame and the pages outside
// an event that a first visit needs, and each page area is a chunk of its own that borrows
// no other area's modules, so that it loads alone on first use.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { build } from 'vite';
import { repoRoot } from '../lib/server.mjs';

const pagesDir = resolve(repoRoot, 'client/pages');

/** "…/client/pages/tasks/drawer/TaskDrawer.tsx" → "tasks"; null outside the page areas. */
const areaOf = (id) => (id.startsWith(`${pagesDir}/`) ? id.slice(pagesDir.length + 1).split('/')[0] : null);

test('each page area is a chunk of its own, and the first script holds only the first pages', async () => {
  const output = await build({
    configFile: resolve(repoRoot, 'client/vite.config.ts'),
    logLevel: 'silent',
    build: { write: false },
  });
  const chunks = (Array.isArray(output) ? output : [output]).flatMap((o) => o.output).filter((f) => f.type === 'chunk');
  const main = chunks.find((c) => c.isEntry && c.name === 'index');
  assert.ok(main, 'the first script is built');
  // Every area's routes.ts (its page keys) is in the first script; of pages, only the account area's.
  const firstPages = main.moduleIds.filter((id) => areaOf(id) && !id.endsWith('/routes.ts'));
  assert.deepEqual([...new Set(firstPages.map(areaOf))], ['account'], 'only the account area is in the first script');
  assert.deepEqual(
    firstPages.filter((id) => /\/index\.ts$|\/settings\/|AccountPage|NewEventPage/.test(id)),
    [],
    'no page loaded on use is in the first script',
  );

  const areas = readdirSync(pagesDir, { withFileTypes: true })
    .filter((e) => e.isDirectory())
    .map((e) => e.name);
  for (const area of areas) {
    const index = resolve(pagesDir, area, 'index.ts');
    const own = chunks.filter((c) => c.moduleIds.includes(index));
    assert.equal(own.length, 1, `${area}: one chunk`);
    assert.ok(own[0].isDynamicEntry && !own[0].isEntry, `${area}: loaded on use`);
    const borrowed = own[0].moduleIds.filter((id) => areaOf(id) && areaOf(id) !== area);
    assert.deepEqual(borrowed, [], `${area}: holds no other area's modules`);
  }
});
