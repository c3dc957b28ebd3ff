// Dashboard and run sheet in Chromium with an event of 2,000 tasks and 500 schedule items: the
// dashboard's render (readiness, conflicts and the critical path are computed at every render),
// the run sheet's render, and the dashboard's re-render after one change arriving from the service.
// Prints medians of 5; asserts nothing. Needs the built client and service.
// Usage: node bench/run.mjs bench/client/dashboard.bench.ts
import { openSocket, sendOps, signIn, startServer } from '../../e2e/lib/server.mjs';
import { seedEvent } from '../../e2e/lib/seed.mjs';
import { launchBrowser, useToken } from '../../e2e/lib/browser.mjs';
import { median } from '../median.mjs';
import { medianAndRuns, timeRoute } from './pageTiming.mjs';
import { syntheticEvent } from '../model/syntheticEvent';

const TASKS = 2000;
const ITEMS = 500;
const RUNS = 5;
const FRAME_MS = 16.7;

type Page = Awaited<ReturnType<typeof launchBrowser>>['page'];

/** Marks when the event socket hands a message to the page and when the page's DOM last changed. */
function installMarks() {
  const w = window as unknown as Record<string, number>;
  const Native = window.WebSocket;
  class Marked extends Native {
    set onmessage(handler: ((ev: MessageEvent) => unknown) | null) {
      super.onmessage =
        handler &&
        ((ev: MessageEvent) => {
          w.qvMessageAt = performance.now();
          return handler.call(this, ev);
        });
    }
    get onmessage() {
      return super.onmessage;
    }
  }
  window.WebSocket = Marked;
  addEventListener('DOMContentLoaded', () => {
    new MutationObserver(() => (w.qvMutatedAt = performance.now())).observe(document.body, {
      subtree: true,
      childList: true,
      characterData: true,
    });
  });
}

const tileCount = (page: Page) => page.locator('.stat', { hasText: 'Completed' }).locator('b').innerText();

export default async function main() {
  const server = await startServer();
  const browser = await launchBrowser();
  try {
    const token = await signIn(server, 'bench@example.com', 'Bench Lead');
    const { member: _people, ...event } = syntheticEvent(TASKS, ITEMS, Date.now());
    const { eventId } = await seedEvent(server, token, event);
    const open = Object.values(event.task).filter((t) => !t.parentId && t.status === 'not_started');
    const { page } = browser;
    await page.addInitScript(installMarks);
    await useToken(page, server.url, token);
    const base = `#/e/${eventId}`;
    const socket = await openSocket(server, eventId, token);
    await socket.next((m: { t: string }) => m.t === 'presence');

    const dashboard: number[] = [];
    const runSheet: number[] = [];
    const rerender: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      await page.goto(`${server.url}/${base}/schedule`);
      await page.locator('.run').first().waitFor();
      dashboard.push(await timeRoute(page, `${base}/`, `!!document.querySelector('.ring')`));

      const before = await tileCount(page);
      await page.evaluate(() => ((window as unknown as Record<string, number>).qvMessageAt = 0));
      await sendOps(socket, [{ op: 'patch', kind: 'task', id: open[run].id, data: { status: 'completed' } }]);
      await page.waitForFunction((was) => document.querySelector('.stat b')?.textContent !== was, before);
      rerender.push(
        await page.evaluate(() => {
          const w = window as unknown as Record<string, number>;
          return w.qvMutatedAt - w.qvMessageAt;
        }),
      );

      runSheet.push(await timeRoute(page, `${base}/schedule`, `document.querySelectorAll('.run').length > 0`));
    }
    socket.close();
    console.log(`Dashboard and run sheet, ${TASKS} tasks and ${ITEMS} schedule items, Chromium, ${RUNS} runs`);
    console.log(`  dashboard render (to painted frame):      ${medianAndRuns(dashboard)}`);
    console.log(`  run sheet render (to painted frame):      ${medianAndRuns(runSheet)}`);
    console.log(
      `  dashboard re-render after one change:     ${medianAndRuns(rerender)}  (frame budget ${FRAME_MS} ms)`,
    );
    console.log(`  re-render ÷ frame budget:                 ${(median(rerender) / FRAME_MS).toFixed(2)}`);
  } finally {
    await browser.close();
    await server.stop();
  }
}
