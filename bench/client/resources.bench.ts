// The budget page with 1,000 budget items and 200 vendors, and the file library
// with 2,000 files (which draws its newest rows first), in Chromium: first
// render from another page to a painted frame, median of 5, next to the same pages at a tenth of the size (the growth
// ratio shows whether the work stays near-linear). Asserts nothing. Needs the
// built client and service.
// Usage: node bench/run.mjs bench/client/resources.bench.ts
import { addMember, startServer } from '../../e2e/lib/server.mjs';
import { seedEvent } from '../../e2e/lib/seed.mjs';
import type { launchBrowser } from '../../e2e/lib/browser.mjs';
import { median } from '../median.mjs';
import { medianAndRuns, timeRoute } from './pageTiming.mjs';
import { withLeadPage } from './leadPage.mjs';

const RUNS = 5;
const CATEGORIES = ['Venue', 'Catering', 'Flowers', 'Music', 'Transport', 'Decoration', 'Printing', 'Staff'];
const DAY = 86_400_000;

type Page = Awaited<ReturnType<typeof launchBrowser>>['page'];
type Server = Awaited<ReturnType<typeof startServer>>;

function moneyEvent(items: number, vendors: number) {
  const now = Date.now();
  const vendor: Record<string, object> = {};
  for (let i = 0; i < vendors; i++)
    vendor[`ve${i}`] = {
      name: `Vendor ${i}`,
      category: CATEGORIES[i % 8],
      quote: 1000 + i,
      paid: i * 3,
      status: 'booked',
    };
  const budget: Record<string, object> = {};
  for (let i = 0; i < items; i++)
    budget[`bu${i}`] = {
      category: CATEGORIES[i % 8],
      label: `Item ${i}`,
      planned: 500 + i,
      estimate: 450 + i,
      ...(i % 3 === 0 ? { actual: 470 + i, paid: 100 } : {}),
      ...(i % 4 === 0 ? { due: now + (i % 40) * DAY } : {}),
      ...(i % 5 === 0 ? { vendorId: `ve${i % vendors}` } : {}),
    };
  return {
    meta: { title: 'Budget bench', start: now + 90 * DAY, end: now + 90 * DAY + 5 * 3_600_000, tz: 'UTC' },
    vendor,
    budget,
  };
}

// The service allows one session 600 requests a minute: uploads are shared among members.
const UPLOADS_PER_PERSON = 400;

/** Uploads `count` small files, eight at a time, from enough members that none meets the request limit. */
async function uploadFiles(server: Server, token: string, eventId: string, count: number) {
  const people = Math.ceil(count / UPLOADS_PER_PERSON);
  const tokens: string[] = [];
  for (let p = 0; p < people; p++) {
    const email = `up${p}.${eventId}@example.com`;
    tokens.push((await addMember(server, token, eventId, email, `Uploader ${p}`, 'member')).token);
  }
  for (let i = 0; i < count; i += 8) {
    await Promise.all(
      Array.from({ length: Math.min(8, count - i) }, (_, j) =>
        fetch(`${server.url}/api/events/${eventId}/upload?name=file-${i + j}.txt&attach=`, {
          method: 'POST',
          headers: {
            authorization: `Bearer ${tokens[Math.floor((i + j) / UPLOADS_PER_PERSON)]}`,
            'content-type': 'text/plain',
          },
          body: 'x'.repeat(100 + ((i + j) % 50) * 40),
        }).then((res) => res.arrayBuffer()),
      ),
    );
  }
}

async function measure(server: Server, page: Page, token: string, items: number, vendors: number, files: number) {
  const { eventId } = await seedEvent(server, token, moneyEvent(items, vendors));
  await uploadFiles(server, token, eventId, files);
  const base = `#/e/${eventId}`;
  // Every upload has reached this page's copy of the event before timing starts: the last one is among the newest rows.
  await page.goto(`${server.url}/${base}/files`);
  await page.getByText(`file-${files - 1}.txt`).waitFor({ timeout: 120_000 });
  await timeRoute(page, `${base}/risks`, `!!document.querySelector('[data-risk], .empty')`);
  const budget: number[] = [];
  const library: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    budget.push(
      await timeRoute(page, `${base}/budget`, `document.querySelectorAll('.card[data-category]').length === 8`),
    );
    await timeRoute(page, `${base}/risks`, `!!document.querySelector('[data-risk], .empty')`);
    library.push(await timeRoute(page, `${base}/files`, `document.querySelectorAll('tbody tr').length > 0`));
    await timeRoute(page, `${base}/risks`, `!!document.querySelector('[data-risk], .empty')`);
  }
  return { budget, library };
}

export default function main() {
  return withLeadPage(async ({ server, page, token }: { server: Server; page: Page; token: string }) => {
    const small = await measure(server, page, token, 100, 20, 200);
    const large = await measure(server, page, token, 1000, 200, 2000);
    console.log(`Budget page and file library, Chromium, ${RUNS} runs, first render to a painted frame`);
    console.log(`  budget, 1,000 items and 200 vendors:  ${medianAndRuns(large.budget)}`);
    console.log(`  budget, 100 items and 20 vendors:     ${medianAndRuns(small.budget)}`);
    console.log(`  budget growth (10× ÷ 1×):             ${(median(large.budget) / median(small.budget)).toFixed(2)}`);
    console.log(`  files, 2,000 files:                   ${medianAndRuns(large.library)}`);
    console.log(`  files, 200 files:                     ${medianAndRuns(small.library)}`);
    console.log(
      `  files growth (10× ÷ 1×):              ${(median(large.library) / median(small.library)).toFixed(2)}`,
    );
  });
}
