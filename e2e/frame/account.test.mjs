// The account page: saving name, mobile and zone; signing out everywhere ends
// the other browser's session; the about dialog from the maker button.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { checkPage, launchBrowser, NARROW, openSignedIn, screenshot, useToken, WIDE } from '../lib/browser.mjs';
import { api, signIn, startServer } from './env.mjs';
import { VERSION } from '../lib/server.mjs';

let server;
before(async () => (server = await startServer()));
after(async () => server?.stop());

test('saving the account, the about dialog, and signing out everywhere', async () => {
  const email = 'ines@example.org';
  const a = await launchBrowser({ viewport: WIDE, timezoneId: 'Europe/Berlin' });
  const b = await launchBrowser({ viewport: WIDE });
  try {
    await openSignedIn(a.page, `${server.url}/`, { email, name: 'Ines Vale' });
    await a.page.getByRole('link', { name: 'Ines Vale' }).click();
    await a.page.getByRole('heading', { name: 'My Account' }).waitFor();
    assert.equal(await a.page.getByText('E-mail:').innerText(), `E-mail: ${email} · Time zone: Europe/Berlin`);

    await a.page.getByLabel('Name').fill('Ines Vale-Moreau');
    await a.page.getByLabel('Mobile').fill('+49 30 1234567');
    const patch = a.page.waitForRequest((r) => r.url().endsWith('/api/me') && r.method() === 'PATCH');
    await a.page.getByRole('button', { name: 'Save' }).click();
    assert.deepEqual((await patch).postDataJSON(), {
      name: 'Ines Vale-Moreau',
      phone: '+49 30 1234567',
      tz: 'Europe/Berlin',
    });
    const token = await a.page.evaluate(() => localStorage.getItem('qv.token'));
    await assert.doesNotReject(async () => {
      for (const end = Date.now() + 15_000; Date.now() < end;) {
        const me = await api(server, 'GET', '/api/me', { token });
        if (me.body.name === 'Ines Vale-Moreau' && me.body.phone === '+49 30 1234567') return;
        await new Promise((r) => setTimeout(r, 100));
      }
      throw new Error('not saved');
    });
    await checkPage(a.page, 'account');

    const maker = a.page.getByRole('button', { name: 'A Halvenor Product' });
    await maker.click();
    const about = a.page.getByRole('dialog', { name: 'Quorvel by Halvenor' });
    await about.waitFor();
    assert.equal(await about.locator('.hv-ab-ver').innerText(), `Version ${VERSION}`);
    assert.equal(await a.page.evaluate(() => document.activeElement?.textContent), 'Close');
    await checkPage(a.page, 'about');
    await a.page.keyboard.press('Escape');
    await about.waitFor({ state: 'detached' });
    assert.equal(await a.page.evaluate(() => document.activeElement?.textContent), 'A Halvenor Product');

    const second = await signIn(server, email);
    await useToken(b.page, `${server.url}/#/`, second);
    await b.page.getByRole('link', { name: '+ New Event' }).waitFor();

    await a.page.getByRole('button', { name: 'Sign Out Everywhere' }).click();
    await a.page.getByRole('heading', { name: 'Sign In Or Create An Account' }).waitFor();
    assert.match(a.page.url(), /#\/account$/);
    assert.equal((await api(server, 'GET', '/api/me', { token: second })).status, 401);
    await b.page.reload();
    await b.page.getByRole('heading', { name: 'Sign In Or Create An Account' }).waitFor();
  } finally {
    await a.close();
    await b.close();
  }
});

test('the account page and about dialog in a narrow window', async () => {
  const { page, close } = await launchBrowser({ viewport: NARROW });
  try {
    await openSignedIn(page, `${server.url}/`, { email: 'narrow@example.org', name: 'Noor' });
    await page.goto(`${server.url}/#/account`);
    await page.getByRole('heading', { name: 'My Account' }).waitFor();
    await screenshot(page, 'account-narrow');
    await page.getByRole('button', { name: 'A Halvenor Product' }).click();
    await page.getByRole('dialog', { name: 'Quorvel by Halvenor' }).waitFor();
    await screenshot(page, 'about-narrow');
  } finally {
    await close();
  }
});
