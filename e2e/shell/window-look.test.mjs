// The desktop window as a new user first sees it: an event title in Chinese and Japanese drawn
// in real glyphs, and the form controls in the page's own colours rather than the system
// toolkit's. Where to click and look is read from the same client in Chromium at the window's size.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useToken } from '../lib/browser.mjs';
import { centreOf, changedAndSettled, screenshot, x11 } from './shell.mjs';
import { clickAt, signInThroughWindow, startWindowScene } from './windowScene.mjs';

const TITLE = '中秋晚会 · 月見の宴';
// The page's ground colour (--night in the stylesheet).
const NIGHT = [1, 31, 54];

/** The colour of one pixel of a saved window picture, as [r, g, b]. */
function pixelAt(path, { x, y }) {
  const text = x11('convert', path, '-format', `%[pixel:p{${x},${y}}]`, 'info:');
  return (/\((\d+),(\d+),(\d+)/.exec(text) ?? []).slice(1).map(Number);
}

test('fonts for Chinese and Japanese are installed', () => {
  for (const lang of ['zh-cn', 'ja']) assert.match(x11('fc-list', `:lang=${lang}`, 'family'), /Noto \w+ CJK/);
});

test('the window draws a CJK title and the new-event form in the page colours', async () => {
  const scene = await startWindowScene({ email: 'mei@example.org', name: 'Mei Lin', title: TITLE });
  const { server, lead, twin } = scene;
  try {
    const { page } = twin;
    await useToken(page, `${server.url}/#/`, lead);
    await page.locator('a.evcard', { hasText: TITLE }).waitFor();
    const newEvent = await centreOf(page.getByRole('link', { name: '+ New Event' }));
    await page.getByRole('link', { name: '+ New Event' }).click();
    const select = await page.getByLabel('Currency').boundingBox();
    // Inside the select, clear of its text, its rounded corners and its arrow.
    const insideSelect = { x: Math.round(select.x + select.width - 44), y: Math.round(select.y + 5) };

    const shell = await scene.startWindow();
    // The home with the event's card: looked at by eye for the CJK title.
    const shot = await signInThroughWindow(scene, 'look', 'look-3-home-cjk.png');
    clickAt(shell, newEvent);
    await changedAndSettled(shell.window, shot, 'look-4-new-event.png');
    const { path } = screenshot(shell.window, 'look-4-new-event.png');
    const colour = pixelAt(path, insideSelect);
    assert.ok(
      colour.every((c, i) => Math.abs(c - NIGHT[i]) <= 12),
      `the currency select is drawn in rgb(${colour}), not the page's rgb(${NIGHT})`,
    );
  } finally {
    await scene.stop();
  }
});
