// Runs a TypeScript benchmark module through Vite's module runner, so benches
// import the client's sources exactly as the app does.
// Usage: node bench/run.mjs bench/model/model.bench.ts
import { createServer } from 'vite';
import { resolve } from 'node:path';

const file = process.argv[2];
if (!file) {
  console.error('usage: node bench/run.mjs <bench file>');
  process.exit(2);
}
process.env.TZ ??= 'UTC';
const server = await createServer({
  configFile: resolve('client/vite.config.ts'),
  server: { middlewareMode: true, hmr: false, ws: false },
  appType: 'custom',
  logLevel: 'error',
});
try {
  const mod = await server.ssrLoadModule(resolve(file));
  if (typeof mod.default === 'function') await mod.default();
} finally {
  await server.close();
}
