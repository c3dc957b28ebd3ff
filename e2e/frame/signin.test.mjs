// First sign-in through the page: e-mail, code, name, the empty events home;
// a wrong code shows the service's error in place.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { checkPage, launchBrowser, NARROW, WIDE } from '../lib/browser.mjs';
import { startServer } from './env.mjs';

let server;
before(async () => (server = await startServer()));
after(async () => server?.stop());

for (const [size, viewport] of [
  ['wide', WIDE],
  ['narrow', NARROW],
]) {
  test(`first sign-in creates the account and lands on the empty events home (${size})`, async () => {
    const { page, close } = await launchBrowser({ viewport });
    try {
      await page.goto(`${server.url}/`);
      await page.getByRole('heading', { name: 'Sign In Or Create An Account' }).waitFor();
      assert.equal(await page.title(), 'Quorvel · A Halvenor Product');
      assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('type')), 'email');
      await checkPage(page, 'signin', [viewport]);

      const email = `first-${size}@example.org`;
      await page.getByLabel('E-mail').fill(email);
      await page.getByLabel('E-mail').press('Enter');
      await page.getByRole('heading', { name: 'Enter Your Code' }).waitFor();
      assert.equal(await page.getByText('We sent a code to').innerText(), `We sent a code to ${email}.`);
      const code = await page.locator('p.gold b').innerText();
      assert.match(code, /^\d{6}$/);

      const wrong = code === '000000' ? '111111' : '000000';
      await page.getByLabel('6-digit code').fill(wrong);
      await page.getByRole('button', { name: 'Sign In', exact: true }).click();
      await page.getByRole('alert').waitFor();
      assert.equal(await page.getByRole('alert').innerText(), 'That code is wrong or has expired.');
      assert.equal(await page.getByLabel('6-digit code').inputValue(), wrong);
      await checkPage(page, 'signin-code', [viewport]);

      await page.getByLabel('6-digit code').fill(`${code.slice(0, 3)} ${code.slice(3)}x`);
      assert.equal(await page.getByLabel('6-digit code').inputValue(), code);
      await page.getByLabel('Your name (first time only)').fill('Mira Okafor');
      await page.getByRole('button', { name: 'Sign In', exact: true }).click();
      await page.getByText('No events yet. Create one, or join with an invitation code.').waitFor();
      assert.equal(await page.getByRole('link', { name: 'Mira Okafor' }).getAttribute('href'), '#/account');
      assert.ok(await page.evaluate(() => !!localStorage.getItem('qv.token')));
      await checkPage(page, 'home-empty', [viewport]);
    } finally {
      await close();
    }
  });
}

test('a service that stopped answering is named in words, not with the browser\'s "Failed to fetch"', async () => {
  const gone = await startServer();
  const { page, close } = await launchBrowser();
  try {
    await page.goto(`${gone.url}/`);
    await page.getByRole('heading', { name: 'Sign In Or Create An Account' }).waitFor();
    await gone.stop();
    await page.getByLabel('E-mail').fill('nobody@example.org');
    await page.getByLabel('E-mail').press('Enter');
    await page.getByRole('alert').waitFor();
    assert.equal(
      await page.getByRole('alert').innerText(),
      `The service at ${gone.url} could not be reached. Check the connection and try again.`,
    );
    assert.equal(await page.getByLabel('E-mail').inputValue(), 'nobody@example.org');
  } finally {
    await close();
  }
});
