// Start-up timings of the built client in Chromium against the real service,
// median of 5 runs, each in a fresh profile:
//  - from navigation to the events home being interactive ("+ New Event" shown);
//  - from navigation to the frame of an event of 2,000 tasks showing.
// Run after building the client and the service:
//   node bench/client/startup.mjs
import { launchBrowser } from '../../e2e/lib/browser.mjs';
import { seedEvent } from '../../e2e/lib/seed.mjs';
import { signIn, startServer } from '../../e2e/lib/server.mjs';
import { median } from '../median.mjs';

const RUNS = 5;
const TASKS = 2_000;

/** An event of `n` tasks in 20 activities, due over the coming weeks. */
export function bigEvent(n) {
  const start = Date.now() + 30 * 86_400_000;
  const activity = {};
  const task = {};
  for (let a = 0; a < 20; a++) activity[`ac${a}`] = { id: `ac${a}`, title: `Area ${a}`, icon: '📋', order: a };
  for (let i = 0; i < n; i++) {
    task[`ta${i}`] = {
      id: `ta${i}`,
      title: `Task ${i}`,
      activityId: `ac${i % 20}`,
      status: i % 7 === 0 ? 'completed' : 'not_started',
      due: start - (i % 60) * 86_400_000,
      estMins: 60,
      deps: i % 10 && i > 0 ? [`ta${i - 1}`] : [],
    };
  }
  return { meta: { title: 'Big Plan', start, end: start + 6 * 3_600_000, tz: 'UTC' }, activity, task };
}

async function timeNavigation(url, token, ready) {
  const { page, close } = await launchBrowser();
  try {
    await page.goto(`${new URL(url).origin}/favicon-missing`);
    await page.evaluate((t) => localStorage.setItem('qv.token', t), token);
    const t0 = Date.now();
    await page.goto(url);
    await ready(page);
    return Date.now() - t0;
  } finally {
    await close();
  }
}

export default async function measureStartup() {
  const server = await startServer();
  try {
    const token = await signIn(server, 'bench@example.org', 'Bench');
    const { eventId } = await seedEvent(server, token, bigEvent(TASKS));

    const home = [];
    const frame = [];
    for (let i = 0; i < RUNS; i++) {
      home.push(
        await timeNavigation(`${server.url}/#/`, token, (p) =>
          p.getByRole('link', { name: '+ New Event' }).waitFor({ timeout: 60_000 }),
        ),
      );
      frame.push(
        await timeNavigation(`${server.url}/#/e/${eventId}/`, token, (p) =>
          p.getByRole('navigation', { name: 'Event navigation' }).waitFor({ timeout: 60_000 }),
        ),
      );
    }
    console.log(`events home interactive: median ${median(home)} ms (runs ${home.join(', ')})`);
    console.log(`event of ${TASKS} tasks, frame showing: median ${median(frame)} ms (runs ${frame.join(', ')})`);
    console.log(`ratio frame / home: ${(median(frame) / median(home)).toFixed(2)}`);
  } finally {
    await server.stop();
  }
}

if (import.meta.url === `file://${process.argv[1]}`) await measureStartup();
