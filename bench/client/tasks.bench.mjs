// Task page in Chromium with an event of 2,000 tasks: rendering the list and
// the board, and repainting after one status change made in the drawer.
// Prints medians of 5; asserts nothing. Needs the built client and service.
// Usage: node bench/client/tasks.bench.mjs
import { startServer, signIn } from '../../e2e/lib/server.mjs';
import { seedEvent } from '../../e2e/lib/seed.mjs';
import { launchBrowser, useToken } from '../../e2e/lib/browser.mjs';

const TASKS = 2000;
const RUNS = 5;
const HOUR = 3_600_000;
const STATUSES = ['not_started', 'pending', 'in_progress', 'blocked', 'completed'];

function syntheticTasks(now) {
  const task = {};
  const activity = {};
  for (let i = 0; i < 20; i++) activity[`acb${i}`] = { title: `Area ${i}`, icon: '📌', order: i };
  for (let i = 0; i < TASKS; i++) {
    task[`tab${i}`] = {
      title: `Task ${i}`,
      status: STATUSES[i % STATUSES.length],
      priority: ['low', 'normal', 'high', 'urgent'][i % 4],
      due: now + (i - 300) * HOUR,
      activityId: `acb${i % 20}`,
      checklist: i % 3 ? [{ id: `cb${i}a`, text: 'a', done: true }, { id: `cb${i}b`, text: 'b' }] : [],
      deps: i > 0 && i % 7 === 0 ? [`tab${i - 1}`] : [],
    };
  }
  return { task, activity };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/** In the page: run `act`, then wait until `done` holds and the next frame has been painted. */
function timeInPage(page, act, done) {
  return page.evaluate(
    ([actSrc, doneSrc]) =>
      new Promise((resolve) => {
        const act = new Function(actSrc);
        const done = new Function(`return (${doneSrc})`);
        const t0 = performance.now();
        act();
        const check = () => {
          if (done()) requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0)));
          else requestAnimationFrame(check);
        };
        check();
      }),
    [act, done],
  );
}

export default async function main() {
  const server = await startServer();
  const browser = await launchBrowser();
  try {
    const token = await signIn(server, 'bench@example.com', 'Bench Lead');
    const { eventId } = await seedEvent(server, token, {
      meta: { title: 'Bench', start: Date.now() + 30 * 24 * HOUR, end: Date.now() + 31 * 24 * HOUR, tz: 'UTC' },
      ...syntheticTasks(Date.now()),
    });
    const { page } = browser;
    await useToken(page, server.url, token);
    const base = `${server.url}/#/e/${eventId}`;
    const topLevel = TASKS;
    const onBoard = TASKS;

    const list = [];
    const board = [];
    const status = [];
    for (let run = 0; run < RUNS; run++) {
      await page.evaluate(() => localStorage.setItem('qv.tview', 'list'));
      await page.goto(`${base}/schedule`);
      await page.waitForFunction(() => !document.body.textContent.includes('Opening event'));
      list.push(await timeInPage(page, `location.hash = location.hash.replace(/schedule$/, 'tasks')`, `document.querySelectorAll('.list .item').length === ${topLevel}`));

      board.push(
        await timeInPage(
          page,
          `[...document.querySelectorAll('[role=tab]')].find((b) => b.textContent === 'Task Board').click()`,
          `document.querySelectorAll('.tcard').length === ${onBoard}`,
        ),
      );

      await page.evaluate(() => localStorage.setItem('qv.tview', 'list'));
      await page.goto(`${base}/task/tab${run * 5}`);
      await page.getByRole('button', { name: '▶ Start' }).waitFor();
      status.push(
        await timeInPage(
          page,
          `[...document.querySelectorAll('.drawer button')].find((b) => b.textContent.includes('Start')).click()`,
          `[...document.querySelectorAll('.drawer b')].some((b) => b.textContent === 'In Progress')`,
        ),
      );
    }
    const fmt = (xs) => `median ${median(xs).toFixed(1)} ms (runs: ${xs.map((x) => x.toFixed(1)).join(', ')})`;
    console.log(`Task page, ${TASKS} tasks, Chromium, ${RUNS} runs`);
    console.log(`  list render:            ${fmt(list)}`);
    console.log(`  board render:           ${fmt(board)}`);
    console.log(`  status change repaint:  ${fmt(status)}  (frame budget 16.7 ms)`);
  } finally {
    await browser.close();
    await server.stop();
  }
}

if (import.meta.url === `file://${process.argv[1]}`) await main();
