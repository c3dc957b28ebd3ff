// The guest list with 3,000 guests in Chromium: first render from another page
// to a painted frame, median of 5, next to the same list at a tenth of the size
// (the growth ratio shows whether the work stays near-linear). Asserts nothing.
// Needs the built client and service.
// Usage: node bench/run.mjs bench/client/guests.bench.ts
import { sendEventOps, startServer } from '../../e2e/lib/server.mjs';
import { seedEvent } from '../../e2e/lib/seed.mjs';
import type { launchBrowser } from '../../e2e/lib/browser.mjs';
import { median } from '../median.mjs';
import { medianAndRuns, timeRoute } from './pageTiming.mjs';
import { withLeadPage } from './leadPage.mjs';

const RUNS = 5;
const DAY = 86_400_000;
const REPLIES = ['invited', 'accepted', 'declined', 'maybe', 'no_response'];

type Page = Awaited<ReturnType<typeof launchBrowser>>['page'];
type Server = Awaited<ReturnType<typeof startServer>>;

// The service takes at most a thousand operations in one message.
const BATCH = 500;

function guests(count: number) {
  return Array.from({ length: count }, (_, i) => ({
    op: 'put',
    kind: 'guest',
    id: `gu${i}`,
    data: {
      name: `Guest ${String(count - i).padStart(5, '0')}`,
      household: `Family ${i % 400}`,
      rsvp: REPLIES[i % 5],
      adults: 1 + (i % 3),
      children: i % 4 === 0 ? 2 : 0,
      table: `T${i % 60}`,
      ...(i % 7 === 0 ? { dietary: 'vegetarian', meal: 'Veg' } : {}),
    },
  }));
}

async function guestEvent(server: Server, token: string, count: number): Promise<string> {
  const start = Date.now() + 60 * DAY;
  const { eventId } = await seedEvent(server, token, {
    meta: { title: 'Guest bench', start, end: start + 5 * 3_600_000, tz: 'UTC' },
  });
  const ops = guests(count);
  for (let i = 0; i < ops.length; i += BATCH) {
    const results = await sendEventOps(server, token, eventId, ops.slice(i, i + BATCH));
    if (results.some((r: { ok: boolean }) => !r.ok)) throw new Error('a guest was refused');
  }
  return eventId;
}

async function measure(server: Server, page: Page, token: string, count: number) {
  const eventId = await guestEvent(server, token, count);
  const base = `#/e/${eventId}`;
  const elsewhere = () => timeRoute(page, `${base}/risks`, `!!document.querySelector('[data-risk], .empty')`);
  // Every guest has reached this page's copy of the event before timing starts.
  await page.goto(`${server.url}/${base}/guests`);
  await page
    .locator('.stat', { hasText: 'Invited' })
    .getByText(String(count), { exact: true })
    .waitFor({ timeout: 60_000 });
  await elsewhere();
  const times: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    times.push(await timeRoute(page, `${base}/guests`, `document.querySelectorAll('tr[data-guest]').length > 0`));
    await elsewhere();
  }
  return times;
}

export default function main() {
  return withLeadPage(async ({ server, page, token }: { server: Server; page: Page; token: string }) => {
    const small = await measure(server, page, token, 300);
    const large = await measure(server, page, token, 3000);
    console.log(`Guest list, Chromium, ${RUNS} runs, first render to a painted frame (goal: under 100 ms)`);
    console.log(`  3,000 guests:           ${medianAndRuns(large)}`);
    console.log(`  300 guests:             ${medianAndRuns(small)}`);
    console.log(`  growth (10× ÷ 1×):      ${(median(large) / median(small)).toFixed(2)}`);
  });
}
