// The client's folders stack in one direction: pages → frame → desktop → service → model.
// A module may import its own floor or a lower one; an import upward makes circles and
// lets a rule depend on a screen. Tests assemble floors on purpose and are not checked.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, posix, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, test } from 'vitest';

const FLOORS = ['model', 'service', 'desktop', 'frame', 'pages'];
/** Helpers for tests only: no module of the program may import them. */
const TEST_HELPERS = 'testing';

/** "pages/tasks/TasksPage.tsx" → "pages". */
const floorOf = (path: string) => path.split('/')[0]!;

/** Every "from '…'" and "import('…')" of a relative path, type-only ones included. */
function importsOf(source: string): string[] {
  const specs = [...source.matchAll(/\bfrom\s+'(\.[^']*)'|\bimport\(\s*'(\.[^']*)'\s*\)/g)];
  return specs.map((m) => (m[1] ?? m[2])!);
}

/** Each import that points up a floor or into the test helpers, as "from → to". */
function backArrows(sources: Record<string, string>): string[] {
  const arrows: string[] = [];
  for (const [path, source] of Object.entries(sources)) {
    if (/\.test\.tsx?$/.test(path) || floorOf(path) === TEST_HELPERS) continue;
    const here = FLOORS.indexOf(floorOf(path));
    for (const spec of importsOf(source)) {
      const target = posix.normalize(posix.join(posix.dirname(path), spec));
      const there = floorOf(target);
      if (there === TEST_HELPERS || FLOORS.indexOf(there) > here) arrows.push(`${path} → ${target}`);
    }
  }
  return arrows;
}

function clientSources(): Record<string, string> {
  const root = dirname(fileURLToPath(import.meta.url));
  const sources: Record<string, string> = {};
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory() && !['dist', 'node_modules', 'public'].includes(entry.name)) walk(path);
      else if (/\.tsx?$/.test(entry.name))
        sources[relative(root, path).split('\\').join('/')] = readFileSync(path, 'utf8');
    }
  };
  for (const floor of [...FLOORS, TEST_HELPERS]) walk(join(root, floor));
  return sources;
}

describe('floors', () => {
  test('the checker finds arrows up a floor and into the test helpers, type-only ones too', () => {
    const fixture = {
      'model/rules.ts': "import { toast } from '../service';",
      'service/api.ts': "import type { UserAccount } from '../pages/account';\nimport { isLead } from '../model';",
      'frame/pages.ts': "const modules = import.meta.glob('../pages/*/index.ts');\nimport { goTo } from './nav';",
      'frame/root.tsx': "const lazy = () => import('../pages/tasks/TasksPage');",
      'pages/tasks/TasksPage.tsx':
        "import { useEvent } from '../../frame';\nimport { makeState } from '../../testing/state';",
      'pages/tasks/TasksPage.test.tsx': "import { makeState } from '../../testing/state';",
    };
    expect(backArrows(fixture)).toEqual([
      'model/rules.ts → service',
      'service/api.ts → pages/account',
      'frame/root.tsx → pages/tasks/TasksPage',
      'pages/tasks/TasksPage.tsx → testing/state',
    ]);
  });

  test('no module of the client imports up a floor', () => {
    const sources = clientSources();
    expect(Object.keys(sources).length).toBeGreaterThan(100);
    expect(backArrows(sources)).toEqual([]);
  });
});
