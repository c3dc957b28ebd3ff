// What the dashboard and schedule flows share: people in an event, the event as
// the service holds it, and the client's own rules to check the pages against.
import { after } from 'node:test';
import { createServer } from 'vite';
import { resolve } from 'node:path';
import { repoRoot, snapshot, startServer } from '../lib/server.mjs';
import { launchBrowser, useToken } from '../lib/browser.mjs';

export { addMember } from '../lib/server.mjs';
export { answerNextDialog, until, HOUR } from '../tasks/helpers.mjs';
export const MINUTE = 60_000;
export const DAY = 86_400_000;

/**
 * The end of today (UTC). A test that needs `needed` of today left while it runs waits for
 * tomorrow first when less is left.
 */
export async function endOfTodayWithAtLeast(needed) {
  const endOfToday = () => new Date().setUTCHours(23, 59, 59, 999);
  const left = endOfToday() - Date.now();
  if (left < needed) await new Promise((done) => setTimeout(done, left + 5000));
  return endOfToday();
}

let model;
/** The client's model module (rules and formatters), loaded from its sources. */
export async function clientModel() {
  if (!model) {
    const vite = await createServer({
      configFile: resolve(repoRoot, 'client/vite.config.ts'),
      server: { middlewareMode: true, hmr: false, ws: false },
      appType: 'custom',
      logLevel: 'error',
    });
    model = { rules: await vite.ssrLoadModule(resolve(repoRoot, 'client/model/index.ts')), close: () => vite.close() };
  }
  return model;
}

/** The event state as the service sends it to this person. */
export async function eventSnapshot(server, token, eventId) {
  return (await snapshot(server, eventId, token)).state;
}

/**
 * A service for this test file, stopped with its browsers when the file ends. `open` answers a
 * browser signed in with the token, showing the event page at `path` ("" is the dashboard).
 */
export async function startFlows() {
  const server = await startServer();
  const browsers = [];
  after(async () => {
    for (const b of browsers) await b.close();
    await server.stop();
  });
  async function open(token, eventId, path = '') {
    const browser = await launchBrowser();
    browsers.push(browser);
    await useToken(browser.page, server.url, token);
    await browser.page.goto(`${server.url}/#/e/${eventId}/${path}`);
    return browser;
  }
  return { server, open };
}

/** A time as the pages show it in an event kept in UTC. */
export function shownTime(at) {
  return new Date(at).toLocaleTimeString('en-US', { hour: 'numeric', minute: '2-digit', timeZone: 'UTC' });
}
