// What a window test starts from: a display of its own, a service the window reaches through a
// socket in a fresh home, a lead with one event, and Chromium at the window's size, where the test
// reads where to click since the window's page cannot be queried from outside.
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../lib/browser.mjs';
import { codeFromMailDrop, signIn, startServer } from '../lib/server.mjs';
import { createEvent } from '../frame/env.mjs';
import {
  changedAndSettled,
  makeHome,
  serviceRelay,
  shellBinary,
  startPrivateDisplay,
  startShell,
  waitFor,
  x11,
} from './shell.mjs';

const WINDOW = { width: 1280, height: 860 };

/** Starts it all for a lead signed in as `email` with one event titled `title`; `stop()` ends it all. */
export async function startWindowScene({ email, name, title }) {
  const display = await startPrivateDisplay();
  process.env.DISPLAY = display.display;
  const server = await startServer();
  const home = makeHome();
  const serviceSocket = join(home.dir, 'service.sock');
  const relay = serviceRelay(serviceSocket, server);
  const lead = await signIn(server, email, name);
  const eventId = await createEvent(server, lead, { title });
  const twin = await launchBrowser({ viewport: WINDOW });
  let shell;
  return {
    email,
    server,
    home,
    lead,
    eventId,
    twin,
    /** The window started last. */
    get shell() {
      return shell;
    },
    /** Starts the window (again) on this home, focused for typing. */
    async startWindow() {
      shell = await startShell(shellBinary, home, { serviceSocket });
      x11('xdotool', 'windowfocus', '--sync', shell.window);
      return shell;
    },
    async stop() {
      await twin.close();
      if (shell) await shell.stop();
      relay.close();
      await server.stop();
      display.stop();
      home.remove();
    },
  };
}

/**
 * Signs the lead in through the started window with the code from the mail drop; saves a picture
 * of each step named after `prefix` and answers the path of the last, the events home.
 */
export async function signInThroughWindow(scene, prefix, homePicture = `${prefix}-3-home.png`) {
  const { shell, server, email } = scene;
  let shot = await changedAndSettled(shell.window, '', `${prefix}-1-signin.png`);
  const mails = () => readdirSync(join(server.dataDir, 'mail')).length;
  const mailsBefore = mails();
  typeText(email);
  pressKey('Return');
  await waitFor(() => mails() > mailsBefore, { what: 'the sign-in mail' });
  shot = await changedAndSettled(shell.window, shot, `${prefix}-2-code.png`);
  typeText(codeFromMailDrop(server, email));
  pressKey('Return');
  return changedAndSettled(shell.window, shot, homePicture);
}

/** Clicks the window at a point in page pixels. */
export function clickAt(shell, { x, y }) {
  x11('xdotool', 'mousemove', '--window', shell.window, `${x}`, `${y}`, 'click', '1');
}

export function typeText(text) {
  x11('xdotool', 'type', '--delay', '40', text);
}

export function pressKey(name) {
  x11('xdotool', 'key', name);
}
