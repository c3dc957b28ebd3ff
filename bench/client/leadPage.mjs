// The start of a client benchmark: a service, Chromium, and its page signed in as the benchmark's
// lead; both stop when the benchmark ends, however it ends.
import { signIn, startServer } from '../../e2e/lib/server.mjs';
import { launchBrowser, useToken } from '../../e2e/lib/browser.mjs';

/** Runs `bench({ server, page, token })` and answers what it answers. */
export async function withLeadPage(bench) {
  const server = await startServer();
  const browser = await launchBrowser();
  try {
    const token = await signIn(server, 'bench@example.com', 'Bench Lead');
    const { page } = browser;
    await useToken(page, server.url, token);
    return await bench({ server, page, token });
  } finally {
    await browser.close();
    await server.stop();
  }
}
