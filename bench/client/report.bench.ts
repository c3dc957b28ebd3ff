// The status report in Chromium, seen by a lead, for an event of 2,000 tasks owned by twelve
// members, with 500 schedule items, 300 guests, 100 vendors and 200 budget items: first render
// from another page to a painted frame, median of 5, next to the same report at a tenth of the
// tasks (the growth ratio shows whether the work stays near-linear). Asserts nothing. Needs the
// built client and service.
// Usage: node bench/run.mjs bench/client/report.bench.ts
import { api, sendEventOps, signInUser, startServer } from '../../e2e/lib/server.mjs';
import { seedEvent } from '../../e2e/lib/seed.mjs';
import type { launchBrowser } from '../../e2e/lib/browser.mjs';
import { median } from '../median.mjs';
import { medianAndRuns, timeRoute } from './pageTiming.mjs';
import { withLeadPage } from './leadPage.mjs';
import { syntheticEvent } from '../model/syntheticEvent';

const RUNS = 5;
const MEMBERS = 12;
const DAY = 86_400_000;
const RSVPS = ['accepted', 'declined', 'maybe', 'no_response'] as const;

type Page = Awaited<ReturnType<typeof launchBrowser>>['page'];
type Server = Awaited<ReturnType<typeof startServer>>;

/** The records of the report's event, their owners mapped onto the event's real members. */
function reportRecords(tasks: number, people: string[], now: number) {
  const { task, schedule, activity } = syntheticEvent(tasks, 500, now);
  // Synthetic people are "u{n in base 36}x".
  const owner = (id: string | null | undefined) => (id ? people[parseInt(id.slice(1, -1), 36) % people.length] : id);
  for (const t of Object.values(task)) t.ownerId = owner(t.ownerId);
  for (const a of Object.values(activity)) a.ownerId = owner(a.ownerId);
  for (const item of Object.values(schedule)) item.ownerId = owner(item.ownerId);
  const guest: Record<string, object> = {};
  for (let i = 0; i < 300; i++)
    guest[`gu${i}`] = { name: `Guest ${i}`, rsvp: RSVPS[i % 4], adults: 1 + (i % 2), children: i % 3 };
  const vendor: Record<string, object> = {};
  for (let i = 0; i < 100; i++)
    vendor[`ve${i}`] = { name: `Vendor ${i}`, quote: 1000 + i, paid: i * 5, payDue: now + (i % 30) * DAY };
  const budget: Record<string, object> = {};
  for (let i = 0; i < 200; i++)
    budget[`bu${i}`] = { label: `Item ${i}`, category: `Area ${i % 8}`, planned: 500 + i, actual: i % 3 ? 480 : null };
  return { task, schedule, activity, guest, vendor, budget };
}

type Person = Awaited<ReturnType<typeof signInUser>>;

/** Makes each person a member of the event; the service allows few sign-ins an hour, so people join many events. */
async function join(server: Server, token: string, eventId: string, people: Person[]) {
  for (const person of people) {
    const invite = await api(server, 'POST', `/api/events/${eventId}/invites`, {
      token,
      body: { role: 'member', label: person.user.name, days: 7, maxUses: 1 },
    });
    await api(server, 'POST', '/api/join', { token: person.token, body: { code: invite.body.code } });
  }
}

async function measure(server: Server, page: Page, token: string, members: Person[], tasks: number) {
  const now = Date.now();
  const { eventId } = await seedEvent(server, token, {
    meta: { title: `Report of ${tasks} tasks`, start: now + 21 * DAY, end: now + 21 * DAY + 14 * 3_600_000, tz: 'UTC' },
  });
  await join(server, token, eventId, members);
  const people = members.map((person) => person.user.id as string);
  const ops = Object.entries(reportRecords(tasks, people, now)).flatMap(([kind, records]) =>
    Object.entries(records).map(([id, data]) => ({ op: 'put', kind, id, data: { ...data, id } })),
  );
  const refused = (await sendEventOps(server, token, eventId, ops)).filter((r: { ok: boolean }) => !r.ok);
  if (refused.length) throw new Error(`${refused.length} records refused: ${JSON.stringify(refused.slice(0, 3))}`);

  const base = `#/e/${eventId}`;
  const away = () => timeRoute(page, `${base}/risks`, `!!document.querySelector('[data-risk], .empty')`);
  const shown = `[...document.querySelectorAll('h3')].some((h) => h.textContent === 'Budget And Payments')`;
  // The page's copy of the event holds every record before timing starts.
  await page.goto(`${server.url}/${base}/reports`);
  await page.getByText('Invited 300 ·').waitFor({ timeout: 60_000 });
  await page.getByRole('cell', { name: 'Vendor 99', exact: true }).waitFor();
  await away();
  // The outstanding tasks are drawn in steps after the first paint: the last step shows the last of them.
  const open = Object.values(reportRecords(tasks, people, now).task).filter(
    (t) => t.status !== 'completed' && t.status !== 'cancelled',
  ).length;
  const whole = `${shown} && [...document.querySelectorAll('h3')].find((h) => h.textContent === 'Outstanding And Overdue').parentElement.querySelectorAll('tbody tr').length === ${open}`;
  const first: number[] = [];
  const complete: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    first.push(await timeRoute(page, `${base}/reports`, shown));
    await away();
    complete.push(await timeRoute(page, `${base}/reports`, whole));
    await away();
  }
  return { first, complete };
}

export default function main() {
  return withLeadPage(async ({ server, page, token }: { server: Server; page: Page; token: string }) => {
    const members: Person[] = [];
    for (let i = 0; i < MEMBERS; i++) members.push(await signInUser(server, `m${i}@example.com`, `Member ${i}`));
    const small = await measure(server, page, token, members, 200);
    const large = await measure(server, page, token, members, 2000);
    console.log(`Status report, Chromium, a lead, ${RUNS} runs, from another page to a painted frame`);
    console.log(`  first render, 2,000 tasks (goal < 100 ms):  ${medianAndRuns(large.first)}`);
    console.log(`  first render, 200 tasks:                    ${medianAndRuns(small.first)}`);
    console.log(
      `  growth (10× ÷ 1×):                          ${(median(large.first) / median(small.first)).toFixed(2)}`,
    );
    console.log(`  every outstanding task drawn, 2,000 tasks:  ${medianAndRuns(large.complete)}`);
    console.log(`  every outstanding task drawn, 200 tasks:    ${medianAndRuns(small.complete)}`);
  });
}
