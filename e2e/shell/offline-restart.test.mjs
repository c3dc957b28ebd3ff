// The desktop window restarted without the service: it reaches the saved event from the events
// home, and a task made there offline goes out from the home once the service is back. The window
// runs on a display and a loopback of its own; where to click is read from the same client in
// Chromium at the window's size, since the window's page cannot be queried from outside.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { offlineCopySaved, routeService, useToken } from '../lib/browser.mjs';
import { snapshot } from '../lib/server.mjs';
import { centreOf, changedAndSettled, marksOf, showsMarks, waitFor, windowCopySaved, x11 } from './shell.mjs';
import { clickAt, pressKey, signInThroughWindow, startWindowScene, typeText } from './windowScene.mjs';

test('restarted without the service, the window reaches the saved event and its offline task goes out once from the home', async () => {
  const scene = await startWindowScene({ email: 'rosa@example.org', name: 'Rosa Lead', title: 'Orchard Supper' });
  const { server, home, lead, eventId, twin } = scene;
  server.keepData = true;
  const tasksBefore = Object.keys((await snapshot(server, eventId, lead)).state.task).length;
  try {
    // Where things are, read from Chromium through the same states.
    const { page } = twin;
    const cut = await routeService(page);
    const card = page.locator('a.evcard', { hasText: 'Orchard Supper' });
    // A card unhovered shows its coloured top edge: where that edge is tells which home is shown.
    const cardEdge = async () => {
      const box = await card.boundingBox();
      return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y) + 1 };
    };
    await useToken(page, `${server.url}/#/`, lead);
    const cardOnline = await centreOf(card);
    const onlineHome = await marksOf(page, [await cardEdge()], 'restart-twin-online.png');
    await page.evaluate((id) => (location.hash = `#/e/${id}/`), eventId);
    await offlineCopySaved(page, eventId);
    // The rest as the window shows it: without the service, from the saved copy.
    cut(true);
    await page.evaluate(() => (location.hash = '#/'));
    await page.reload();
    await page.getByText('Showing the events saved on this device').waitFor();
    const cardOffline = await centreOf(card);
    const offlineHome = await marksOf(page, [await cardEdge()], 'restart-twin-offline.png');
    await card.click();
    const savedCopy = page.locator('.conn', { hasText: 'showing saved copy' });
    await savedCopy.waitFor();
    const tasksLink = await centreOf(page.locator('nav.side').getByRole('link', { name: 'Tasks' }));
    const homeLink = await centreOf(page.locator('a.brand'));
    await page.evaluate((id) => (location.hash = `#/e/${id}/tasks`), eventId);
    await page.getByText('No tasks match.').waitFor();
    const addTask = await centreOf(page.getByRole('button', { name: '+ Task' }));

    const click = (point) => clickAt(scene.shell, point);

    // First run: sign in with the code from the mail drop, open the event while the service is there.
    let shell = await scene.startWindow();
    let shot = await signInThroughWindow(scene, 'restart');
    click(cardOnline);
    shot = await changedAndSettled(shell.window, shot, 'restart-4-event.png');
    await windowCopySaved(home, eventId);

    await server.stop();
    assert.deepEqual(await shell.stop(), { code: 0, signal: null });

    // Second run, without the service: the home lists the saved event; a task is made in it. The
    // list comes after "Loading…" once the service has failed to answer, so the window is awaited
    // until it shows the card, with the pointer away from it.
    shell = await scene.startWindow();
    x11('xdotool', 'mousemove', '--window', shell.window, '0', '0');
    shot = await showsMarks(shell.window, offlineHome, 'restart-5-offline-home.png');
    click(cardOffline);
    shot = await changedAndSettled(shell.window, shot, 'restart-6-saved-event.png');
    click(tasksLink);
    shot = await changedAndSettled(shell.window, shot, 'restart-7-tasks.png');
    click(addTask);
    shot = await changedAndSettled(shell.window, shot, 'restart-8-new-task.png');
    typeText('Pick the apples');
    pressKey('Return');
    shot = await changedAndSettled(shell.window, shot, 'restart-9-task-made.png');
    pressKey('Escape');
    click(homeLink);
    await changedAndSettled(shell.window, shot, 'restart-10-home-offline.png');

    // The service comes back while the person stays on the home.
    await server.restart();
    const tasks = await waitFor(
      async () => {
        const titles = Object.values((await snapshot(server, eventId, lead)).state.task).map((t) => t.title);
        return titles.includes('Pick the apples') && titles;
      },
      { what: 'the offline task to reach the service', timeout: 60_000, interval: 500 },
    );
    assert.equal(tasks.length, tasksBefore + 1);
    assert.equal(tasks.filter((title) => title === 'Pick the apples').length, 1);
    await showsMarks(shell.window, onlineHome, 'restart-11-home-back.png');
  } finally {
    server.keepData = false;
    await scene.stop();
  }
});
