// The desktop window saving the status report's tasks file: into the download folder the test
// gives it, under a name made safe from an event title that reaches for a parent folder, and a
// second export beside the first instead of over it. Where to click is read from the same client
// in Chromium at the window's size, since the window's page cannot be queried from outside.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { useToken } from '../lib/browser.mjs';
import { sendEventOps, snapshot } from '../lib/server.mjs';
import { centreOf, changedAndSettled, waitFor, x11 } from './shell.mjs';
import { clickAt, signInThroughWindow, startWindowScene } from './windowScene.mjs';

const TITLE = '../Q3: plans';

// Undated tasks: the file's times are in the device's zone and the engines word dates alike only by chance.
const TASKS = [
  { id: 'tkChairs', title: 'Chairs, "gold" ones', status: 'in_progress', priority: 'high', critical: true },
  { id: 'tkFormula', title: '=SUM(A1:A9)', status: 'not_started', priority: 'low' },
  { id: 'tkOff', title: 'Book the hall', status: 'cancelled', priority: 'normal' },
];
const EXPECTED_CSV = [
  'Task,Activity,Owner,Status,Priority,Start,Due,Completed,Progress %,Critical',
  '"Chairs, ""gold"" ones",,,In Progress,high,,,,40,yes',
  "'=SUM(A1:A9),,,Not Started,low,,,,0,",
  'Book the hall,,,Cancelled,normal,,,,0,',
].join('\n');

test('"Tasks CSV" in the window saves a safely named file in the download folder, and a second export keeps the first', async () => {
  const scene = await startWindowScene({ email: 'quinn@example.org', name: 'Quinn Lead', title: TITLE });
  const { server, home, lead, eventId, twin } = scene;
  const downloads = join(home.dir, 'Downloads');
  mkdirSync(downloads);
  home.env.XDG_DOWNLOAD_DIR = downloads;
  const results = await sendEventOps(
    server,
    lead,
    eventId,
    TASKS.map(({ id, ...data }) => ({ op: 'put', kind: 'task', id, data: { id, ...data } })),
  );
  assert.ok(results.every((r) => r.ok));
  assert.equal(Object.keys((await snapshot(server, eventId, lead)).state.task).length, TASKS.length);

  try {
    // Where things are, read from Chromium through the same states.
    const { page } = twin;
    await useToken(page, `${server.url}/#/`, lead);
    const card = await centreOf(page.locator('a.evcard', { hasText: TITLE }));
    await page.evaluate((id) => (location.hash = `#/e/${id}/`), eventId);
    // A long side navigation is scrolled to its end, in Chromium as in the window.
    const side = page.locator('nav.side');
    await side.getByRole('link', { name: 'Reports' }).waitFor();
    const sideScrolls = await side.evaluate((nav) => nav.scrollHeight > nav.clientHeight);
    await side.evaluate((nav) => (nav.scrollTop = nav.scrollHeight));
    const reports = await centreOf(side.getByRole('link', { name: 'Reports' }));
    await page.evaluate((id) => (location.hash = `#/e/${id}/reports`), eventId);
    const tasksCsv = await centreOf(page.getByRole('button', { name: 'Tasks CSV' }));
    // The file as the page makes it, from Chromium.
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', { name: 'Tasks CSV' }).click(),
    ]);
    assert.equal(readFileSync(await download.path(), 'utf8'), EXPECTED_CSV);

    const saved = () => readdirSync(downloads).sort();

    const shell = await scene.startWindow();
    const click = (point) => clickAt(shell, point);
    let shot = await signInThroughWindow(scene, 'download');
    click(card);
    shot = await changedAndSettled(shell.window, shot, 'download-4-event.png');
    if (sideScrolls) {
      x11('xdotool', 'mousemove', '--window', shell.window, `${reports.x}`, `${reports.y}`);
      x11('xdotool', 'click', '--repeat', '30', '5');
      shot = await changedAndSettled(shell.window, shot, 'download-4-side-scrolled.png');
    }
    click(reports);
    shot = await changedAndSettled(shell.window, shot, 'download-5-report.png');
    assert.deepEqual(saved(), []);

    // Neither "../" nor ":" of the title is in the name (the web view offers the name without the
    // folder part and with ":" replaced; the shell's own rule covers whatever a view lets through).
    const first = 'Q3_ plans-tasks.csv';
    const second = 'Q3_ plans-tasks (2).csv';
    const complete = (name) => saved().includes(name) && statSync(join(downloads, name)).size === EXPECTED_CSV.length;
    click(tasksCsv);
    await waitFor(() => complete(first), { what: 'the first file' });
    click(tasksCsv);
    await waitFor(() => complete(second), { what: 'the second file' });
    assert.deepEqual(saved(), [first, second].sort());
    for (const name of [first, second]) assert.equal(readFileSync(join(downloads, name), 'utf8'), EXPECTED_CSV);
    // Nothing landed beside the download folder, where "../" pointed.
    const files = readdirSync(home.dir, { recursive: true }).filter((name) => name.endsWith('.csv'));
    assert.deepEqual(files.sort(), [join('Downloads', first), join('Downloads', second)].sort());
  } finally {
    await scene.stop();
  }
});
