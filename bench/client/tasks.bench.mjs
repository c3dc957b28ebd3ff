// Task page in Chromium with an event of 2,000 tasks: rendering the list and
// the board, and repainting after one status change made in the drawer; more
// status changes, traced, show where the main thread's time goes.
// Prints medians of 5; asserts nothing. Needs the built client and service.
// Usage: node bench/client/tasks.bench.mjs
import { startServer, signIn } from '../../e2e/lib/server.mjs';
import { seedEvent } from '../../e2e/lib/seed.mjs';
import { launchBrowser, useToken } from '../../e2e/lib/browser.mjs';
import { shownPaintedLine, timeInPage } from './pageTiming.mjs';
import { markedAction, phaseLine, traceFrame } from './frameTrace.mjs';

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
      checklist:
        i % 3
          ? [
              { id: `cb${i}a`, text: 'a', done: true },
              { id: `cb${i}b`, text: 'b' },
            ]
          : [],
      deps: i > 0 && i % 7 === 0 ? [`tab${i - 1}`] : [],
    };
  }
  return { task, activity };
}

export default async function main() {
  const server = await startServer();
  const browser = await launchBrowser();
  try {
    const token = await signIn(server, 'bench@example.com', 'Bench Lead');
    const event = {
      meta: { title: 'Bench', start: Date.now() + 30 * 24 * HOUR, end: Date.now() + 31 * 24 * HOUR, tz: 'UTC' },
      ...syntheticTasks(Date.now()),
    };
    const { eventId } = await seedEvent(server, token, event);
    // The traced status changes are made on a twin, so they move the same cards the timed ones do.
    const twin = await seedEvent(server, token, event);
    const { page } = browser;
    await useToken(page, server.url, token);
    const base = `${server.url}/#/e/${eventId}`;
    // Long lists draw only the items near the view; the board's column counts cover every task.
    const listShown = `document.querySelectorAll('.task-list .item').length > 0`;
    const boardShown = `[...document.querySelectorAll('.colb > .row .muted')].reduce((n, el) => n + Number(el.textContent), 0) === ${TASKS} && !!document.querySelector('.tcard')`;

    const list = [];
    const board = [];
    const status = [];
    const floor = [];
    const boardStatus = [];
    const startTask = () =>
      timeInPage(
        page,
        markedAction(
          `[...document.querySelectorAll('.drawer button')].find((b) => b.textContent.includes('Start')).click()`,
        ),
        `[...document.querySelectorAll('.drawer b')].some((b) => b.textContent === 'In Progress')`,
      );
    const statusChange = async (taskId, view, eventUrl = base, measure = startTask) => {
      await page.evaluate((v) => localStorage.setItem('qv.tview', v), view);
      await page.goto(`${eventUrl}/task/${taskId}`);
      await page.reload();
      await page.getByRole('button', { name: '▶ Start' }).waitFor();
      // Let the load settle (the offline copy is saved 400 ms after the snapshot).
      await page.waitForTimeout(1000);
      return measure();
    };
    const twinUrl = `${server.url}/#/e/${twin.eventId}`;
    const traced = () => traceFrame(page, startTask);

    for (let run = 0; run < RUNS; run++) {
      await page.evaluate(() => localStorage.setItem('qv.tview', 'list'));
      await page.goto(`${base}/schedule`);
      await page.reload();
      await page.waitForFunction(() => !document.body.textContent.includes('Opening event'));
      await page.waitForTimeout(1000);
      list.push(await timeInPage(page, `location.hash = location.hash.replace(/schedule$/, 'tasks')`, listShown));
      board.push(
        await timeInPage(
          page,
          `[...document.querySelectorAll('[role=tab]')].find((b) => b.textContent === 'Task Board').click()`,
          boardShown,
        ),
      );
      status.push(await statusChange(`tab${run * 10}`, 'list'));
      boardStatus.push(await statusChange(`tab${run * 10 + 5}`, 'board'));
      floor.push(
        await timeInPage(
          page,
          `document.querySelector('.drawer .muted').dataset.bench = '${run}'`,
          `document.querySelector('.drawer .muted').dataset.bench === '${run}'`,
        ),
      );
    }
    const tracedStatus = [];
    const tracedBoardStatus = [];
    // Traced apart from the timed runs: tracing slows the page a little.
    for (let run = 0; run < RUNS; run++) {
      tracedStatus.push(await statusChange(`tab${run * 10}`, 'list', twinUrl, traced));
      tracedBoardStatus.push(await statusChange(`tab${run * 10 + 5}`, 'board', twinUrl, traced));
    }
    const line = (name, xs) => console.log(shownPaintedLine(name, xs, 22));
    console.log(
      `Task page, ${TASKS} tasks, Chromium, median of ${RUNS} runs (from the action to the page showing it / to the next painted frame)`,
    );
    line('list render', list);
    line('board render', board);
    line('status change (list)', status);
    line('status change (board)', boardStatus);
    line('one attribute (floor)', floor);
    console.log(phaseLine('status change (list)', tracedStatus, 22));
    console.log(phaseLine('status change (board)', tracedBoardStatus, 22));
    console.log(`  (one frame: ${(1000 / 60).toFixed(1)} ms)`);
  } finally {
    await browser.close();
    await server.stop();
  }
}

if (import.meta.url === `file://${process.argv[1]}`) await main();
