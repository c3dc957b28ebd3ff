import { defineConfig } from 'vitest/config';
import type { Plugin } from 'vite';
import { fileURLToPath } from 'node:url';
import { readFileSync } from 'node:fs';

const here = fileURLToPath(new URL('.', import.meta.url));
const version = readFileSync(new URL('../VERSION', import.meta.url), 'utf8').trim();

/**
 * Names every built script and style sheet to the worker (as `self.QV_BUILT_FILES`),
 * so that it stores them all at install: a page area never opened online still
 * opens offline.
 */
function builtFilesForWorker(): Plugin {
  return {
    name: 'built-files-for-worker',
    enforce: 'post',
    generateBundle(_options, bundle) {
      const worker = bundle['sw.js'];
      if (worker?.type !== 'chunk') return;
      const files = Object.keys(bundle)
        .filter((name) => name.startsWith('assets/') && /\.(js|css)$/.test(name))
        .map((name) => `/${name}`);
      worker.code = `self.QV_BUILT_FILES=${JSON.stringify(files)};\n${worker.code}`;
    },
  };
}

export default defineConfig({
  plugins: [builtFilesForWorker()],
  // The page shell lives in public/; files copied as they are sit in public/static/.
  root: `${here}public`,
  // Absolute: a page opened at a deeper address (/some/deeper/path) still finds its files at the root.
  base: '/',
  publicDir: 'static',
  build: {
    outDir: `${here}dist`,
    emptyOutDir: true,
    assetsDir: 'assets',
    target: 'es2022',
    rollupOptions: {
      // The service worker keeps a fixed address at the root: its scope is the whole origin.
      input: { index: `${here}public/index.html`, sw: `${here}worker/sw.ts` },
      output: {
        entryFileNames: (chunk) => (chunk.name === 'sw' ? 'sw.js' : 'assets/[name]-[hash].js'),
        // The loader of lazily loaded modules (with the bundler's helpers) goes into small scripts of
        // their own that the main script imports first, so the page preloads them beside it.
        codeSplitting: { groups: [{ name: 'runtime', test: /vite\/preload-helper/ }] },
      },
    },
  },
  define: {
    'import.meta.env.QV_VERSION': JSON.stringify(version),
    'import.meta.env.QV_SERVICE_URL': JSON.stringify(process.env.QV_SERVICE_URL ?? 'http://127.0.0.1:8787'),
    'import.meta.env.QV_API_BASE': JSON.stringify(process.env.QV_API_BASE ?? ''),
    // The update feed the desktop window asks once a day; empty: no checks.
    'import.meta.env.QV_UPDATE_FEED_BASE': JSON.stringify(process.env.QV_UPDATE_FEED_BASE ?? ''),
  },
  test: {
    dir: here,
    include: ['**/*.test.ts', '**/*.test.tsx'],
    exclude: ['dist/**', 'node_modules/**'],
    environment: 'node',
    setupFiles: [`${here}testing/asyncWaits.ts`],
    env: { TZ: 'UTC', LANG: 'en_US.UTF-8' },
  },
});
