// What the web-app worker's tests start from: a service, a lead's event holding one task, and a
// fresh browser, all stopped when the test ends.
import { launchBrowser } from '../lib/browser.mjs';
import { sendEventOps } from '../lib/server.mjs';
import { createEvent, signIn, startServer } from '../frame/env.mjs';

/** Answers { server, lead, eventId, browser }; the lead's event is titled `title` and holds the task `ta1`. */
export async function startEventInBrowser(t, { email, name, title, task }) {
  const server = await startServer();
  let browser;
  t.after(async () => {
    await browser?.close();
    await server.stop();
  });
  const lead = await signIn(server, email, name);
  const eventId = await createEvent(server, lead, { title });
  await sendEventOps(server, lead, eventId, [{ op: 'put', kind: 'task', id: 'ta1', data: { id: 'ta1', title: task } }]);
  browser = await launchBrowser();
  return { server, lead, eventId, browser };
}
