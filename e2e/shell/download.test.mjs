// The desktop window saving the status report's files: into the download folder the test gives
// it, under a name made safe from an event title that reaches for a parent folder, a second export
// beside the first instead of over it, names too long for the file system cut to fit, and a
// dialog when a file cannot be saved. Where to click is read from the same client in Chromium at
// the window's size, since the window's page cannot be queried from outside.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { useToken } from '../lib/browser.mjs';
import { sendEventOps, snapshot } from '../lib/server.mjs';
import { centreOf, changedAndSettled, screenshot, waitFor, x11 } from './shell.mjs';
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

/** A window scene whose event holds the tasks and whose download folder is an empty "Downloads". */
async function startExportScene(lead, title) {
  const scene = await startWindowScene({ ...lead, title });
  const { server, home, eventId } = scene;
  scene.downloads = join(home.dir, 'Downloads');
  mkdirSync(scene.downloads);
  home.env.XDG_DOWNLOAD_DIR = scene.downloads;
  const results = await sendEventOps(
    server,
    scene.lead,
    eventId,
    TASKS.map(({ id, ...data }) => ({ op: 'put', kind: 'task', id, data: { id, ...data } })),
  );
  assert.ok(results.every((r) => r.ok));
  assert.equal(Object.keys((await snapshot(server, eventId, scene.lead)).state.task).length, TASKS.length);
  return scene;
}

/**
 * Opens the event's report in Chromium to read where things are, then in the window the same way;
 * answers the window, its last picture and where the report's export buttons are.
 */
async function openReportInWindow(scene, prefix) {
  const { server, lead, eventId } = scene;
  const { page } = scene.twin;
  await useToken(page, `${server.url}/#/`, lead);
  const title = (await snapshot(server, eventId, lead)).state.meta.title;
  const card = await centreOf(page.locator('a.evcard', { hasText: title }));
  await page.evaluate((id) => (location.hash = `#/e/${id}/`), eventId);
  // A long side navigation is scrolled to its end, in Chromium as in the window.
  const side = page.locator('nav.side');
  await side.getByRole('link', { name: 'Reports' }).waitFor();
  const sideScrolls = await side.evaluate((nav) => nav.scrollHeight > nav.clientHeight);
  await side.evaluate((nav) => (nav.scrollTop = nav.scrollHeight));
  const reports = await centreOf(side.getByRole('link', { name: 'Reports' }));
  await page.evaluate((id) => (location.hash = `#/e/${id}/reports`), eventId);
  const buttons = await exportButtons(page);

  const shell = await scene.startWindow();
  let shot = await signInThroughWindow(scene, prefix);
  clickAt(shell, card);
  shot = await changedAndSettled(shell.window, shot, `${prefix}-4-event.png`);
  if (sideScrolls) {
    x11('xdotool', 'mousemove', '--window', shell.window, `${reports.x}`, `${reports.y}`);
    x11('xdotool', 'click', '--repeat', '30', '5');
    shot = await changedAndSettled(shell.window, shot, `${prefix}-4-side-scrolled.png`);
  }
  clickAt(shell, reports);
  shot = await changedAndSettled(shell.window, shot, `${prefix}-5-report.png`);
  return { shell, shot, ...buttons };
}

/** Where the report in Chromium shows its export buttons. */
async function exportButtons(page) {
  return {
    tasksCsv: await centreOf(page.getByRole('button', { name: 'Tasks CSV' })),
    scheduleCsv: await centreOf(page.getByRole('button', { name: 'Schedule CSV' })),
  };
}

/** The text of a saved file; nothing while the web view replaces the empty file the shell reserved. */
function savedText(folder, name) {
  try {
    return readFileSync(join(folder, name), 'utf8');
  } catch {
    return undefined;
  }
}

test('"Tasks CSV" in the window saves a safely named file in the download folder, and a second export keeps the first', async () => {
  const scene = await startExportScene({ email: 'quinn@example.org', name: 'Quinn Lead' }, TITLE);
  const { home, downloads, twin } = scene;

  try {
    // The file as the page makes it, from Chromium.
    const { page } = twin;
    await useToken(page, `${scene.server.url}/#/e/${scene.eventId}/reports`, scene.lead);
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', { name: 'Tasks CSV' }).click(),
    ]);
    assert.equal(readFileSync(await download.path(), 'utf8'), EXPECTED_CSV);

    const { shell, tasksCsv } = await openReportInWindow(scene, 'download');
    assert.deepEqual(readdirSync(downloads), []);

    // Neither "../" nor ":" of the title is in the name (the web view offers the name without the
    // folder part and with ":" replaced; the shell's own rule covers whatever a view lets through).
    const first = 'Q3_ plans-tasks.csv';
    const second = 'Q3_ plans-tasks (2).csv';
    clickAt(shell, tasksCsv);
    await waitFor(() => savedText(downloads, first) === EXPECTED_CSV, { what: 'the first file' });
    clickAt(shell, tasksCsv);
    await waitFor(() => savedText(downloads, second) === EXPECTED_CSV, { what: 'the second file' });
    assert.deepEqual(readdirSync(downloads).sort(), [first, second].sort());
    // Nothing landed beside the download folder, where "../" pointed.
    const files = readdirSync(home.dir, { recursive: true }).filter((name) => name.endsWith('.csv'));
    assert.deepEqual(files.sort(), [join('Downloads', first), join('Downloads', second)].sort());
  } finally {
    await scene.stop();
  }
});

// 200 characters of accented Latin and CJK (327 bytes), and 120 CJK characters (360 bytes): with
// "-tasks.csv" or "-schedule.csv" each is well over the 255 bytes a file name may have.
const LONG_TITLE = `${'Fête 中文 '.repeat(25).slice(0, -1)}会`;
const CJK_TITLE = '中文会议'.repeat(30);
const MAX_NAME_BYTES = 255;

/** The name "{title}-{kind}.csv" is saved under: its longest start that fits, never half a character, and ".csv". */
function fittedName(title, kind) {
  let cut = '';
  for (const character of `${title}-${kind}`) {
    if (Buffer.byteLength(`${cut}${character}.csv`) > MAX_NAME_BYTES) break;
    cut += character;
  }
  return `${cut}.csv`;
}

test('Exports of events whose names are too long for a file name are saved under names cut to fit, and a file that cannot be saved is told in a dialog', async () => {
  assert.equal([...LONG_TITLE].length, 200);
  const scene = await startExportScene({ email: 'lena@example.org', name: 'Lena Lead' }, LONG_TITLE);
  const { server, lead, eventId, downloads, twin } = scene;
  const sent = await sendEventOps(server, lead, eventId, [
    { op: 'put', kind: 'schedule', id: 'scDoors', data: { title: 'Doors open', start: Date.UTC(2031, 5, 1, 17) } },
  ]);
  assert.ok(sent[0].ok);

  try {
    const { shell, shot: reportShot, tasksCsv } = await openReportInWindow(scene, 'download-long');
    const tasksName = fittedName(LONG_TITLE, 'tasks');
    clickAt(shell, tasksCsv);
    await waitFor(() => savedText(downloads, tasksName) === EXPECTED_CSV, { what: 'the tasks file' });

    // Renamed, the event's longer title may move the buttons: Chromium tells where to now.
    const renamed = await sendEventOps(server, lead, eventId, [
      { op: 'patch', kind: 'meta', id: 'main', data: { title: CJK_TITLE } },
    ]);
    assert.ok(renamed[0].ok);
    await twin.page.getByRole('heading', { name: `${CJK_TITLE} — Status Report` }).waitFor();
    const renamedButtons = await exportButtons(twin.page);
    await changedAndSettled(shell.window, reportShot, 'download-long-6-renamed.png');
    const scheduleName = fittedName(CJK_TITLE, 'schedule');
    clickAt(shell, renamedButtons.scheduleCsv);
    // The time is in words the engine picks: only that it is there, quoted, is checked.
    const schedule = /^Time,Item,Owner,Status,Location\n"[^"\n]+",Doors open,,,$/;
    await waitFor(() => schedule.test(savedText(downloads, scheduleName)), { what: 'the schedule file' });
    assert.deepEqual(readdirSync(downloads).sort(), [scheduleName, tasksName].sort());

    // The download folder gives way to a plain file: nothing can be saved there, and the window says so.
    renameSync(downloads, `${downloads}-kept`);
    writeFileSync(downloads, '');
    clickAt(shell, renamedButtons.tasksCsv);
    const dialogs = () => {
      try {
        return x11('xdotool', 'search', '--onlyvisible', '--name', '^File not saved$').split('\n').filter(Boolean);
      } catch {
        return [];
      }
    };
    const [dialog] = await waitFor(() => dialogs().length && dialogs(), { what: 'the "File not saved" dialog' });
    screenshot(dialog, 'download-long-7-not-saved.png');
    assert.equal(dialogs().length, 1);
    const files = readdirSync(scene.home.dir, { recursive: true }).filter((name) => name.endsWith('.csv'));
    assert.deepEqual(files.sort(), [join('Downloads-kept', scheduleName), join('Downloads-kept', tasksName)].sort());
  } finally {
    await scene.stop();
  }
});
