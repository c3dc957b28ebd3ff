// Chat page and notification inbox in Chromium: an event room of 5,000
// messages and 2,000 notifications made for the reader (the service and the
// store keep the newest 300). Measures each page's first render and the work
// of one keystroke in the room's composer. Prints medians of 5; asserts
// nothing. Needs the built client and service.
// Usage: node bench/client/comms.bench.mjs
import { addMember, openSocket, sendOps, signIn, startServer } from '../../e2e/lib/server.mjs';
import { seedEvent } from '../../e2e/lib/seed.mjs';
import { launchBrowser, useToken } from '../../e2e/lib/browser.mjs';
import { median } from '../median.mjs';
import { shownPaintedLine, timeInPage } from './pageTiming.mjs';

const MESSAGES = 5000;
const NOTIFICATIONS = 2000;
const RUNS = 5;
const KEYS = 20;
const HOUR = 3_600_000;

function roomOf(count, now) {
  const message = {};
  for (let i = 0; i < count; i++)
    message[`meb${i}`] = {
      room: 'event',
      text: `Message ${i} about the plan, see https://example.com/${i}`,
      ts: now - (count - i) * 60_000,
    };
  return message;
}

/** In the page: the work one keystroke causes, from the input event until the render it starts has run. */
function keystrokeWork(page, keys) {
  return page.evaluate(
    (n) =>
      new Promise((resolve) => {
        const box = document.querySelector('textarea[aria-label="Message"]');
        const times = [];
        const channel = new MessageChannel();
        let t0 = 0;
        const next = () => {
          if (times.length === n) return resolve(times);
          box.value += 'x';
          t0 = performance.now();
          box.dispatchEvent(new InputEvent('input', { bubbles: true, data: 'x', inputType: 'insertText' }));
          // A message posted now runs after the render the input scheduled.
          channel.port2.postMessage(0);
        };
        channel.port1.onmessage = () => {
          times.push(performance.now() - t0);
          requestAnimationFrame(() => setTimeout(next));
        };
        next();
      }),
    keys,
  );
}

export default async function main() {
  const server = await startServer();
  const browser = await launchBrowser();
  try {
    const now = Date.now();
    const token = await signIn(server, 'bench@example.com', 'Bench Lead');
    const { eventId } = await seedEvent(server, token, {
      meta: { title: 'Bench', start: now + 30 * 24 * HOUR, end: now + 31 * 24 * HOUR, tz: 'UTC' },
      message: roomOf(MESSAGES, now),
    });
    const me = (await (await fetch(`${server.url}/api/me`, { headers: { authorization: `Bearer ${token}` } })).json())
      .id;
    const ann = await addMember(server, token, eventId, 'ann@example.com', 'Ann Coordinator', 'coordinator');
    const socket = await openSocket(server, eventId, ann.token);
    await socket.next((m) => m.t === 'presence');
    const tasks = [];
    for (let i = 0; i < NOTIFICATIONS; i++)
      tasks.push({ op: 'put', kind: 'task', id: `tab${i}`, data: { id: `tab${i}`, title: `Task ${i}`, ownerId: me } });
    for (let i = 0; i < tasks.length; i += 500) await sendOps(socket, tasks.slice(i, i + 500));
    socket.close();

    const { page } = browser;
    await useToken(page, server.url, token);
    const base = `${server.url}/#/e/${eventId}`;
    const chat = [];
    const inbox = [];
    const keys = [];
    for (let run = 0; run < RUNS; run++) {
      await page.goto(`${base}/schedule`);
      await page.reload();
      await page.waitForFunction(() => !document.body.textContent.includes('Opening event'));
      await page.waitForTimeout(1000);
      chat.push(
        await timeInPage(
          page,
          `location.hash = location.hash.replace(/schedule$/, 'chat/event')`,
          `!!document.getElementById('m-meb${MESSAGES - 1}')`,
        ),
      );
      keys.push(...(await keystrokeWork(page, KEYS)));
      inbox.push(
        await timeInPage(
          page,
          `location.hash = location.hash.replace(/chat\\/event$/, 'notifications')`,
          `document.querySelectorAll('.notif').length > 0`,
        ),
      );
    }
    // The inbox draws its first rows and more as its end nears the view: scroll until every kept one is drawn.
    await page.evaluate(async () => {
      for (let marker; (marker = document.querySelector('.more-below'));) {
        marker.scrollIntoView();
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    });
    const notifs = await page.locator('.notif').count();
    const line = (name, xs) => console.log(shownPaintedLine(name, xs, 26));
    console.log(
      `Chat and inbox, ${MESSAGES} messages in one room, ${NOTIFICATIONS} notifications made (${notifs} kept), Chromium, median of ${RUNS} runs`,
    );
    line('chat page first render', chat);
    line('inbox first render', inbox);
    const sorted = [...keys].sort((a, b) => a - b);
    console.log(
      `  ${'keystroke in the room'.padEnd(26)} median ${median(keys).toFixed(1)} ms, worst ${sorted.at(-1).toFixed(1)} ms over ${keys.length} keys (input event to its render done)`,
    );
    console.log(`  (one frame: ${(1000 / 60).toFixed(1)} ms)`);
  } finally {
    await browser.close();
    await server.stop();
  }
}

if (import.meta.url === `file://${process.argv[1]}`) await main();
