// Losing access: a removed member's window shows the access-lost card; a 401
// anywhere leads to sign-in and back to "#/" after signing in.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { checkPage, launchBrowser, NARROW, signInThroughUi, useToken, WIDE } from '../lib/browser.mjs';
import { addMember, api, createEvent, sendEventOps, signIn, startServer } from './env.mjs';

let server;
before(async () => (server = await startServer()));
after(async () => server?.stop());

test('a member removed by a lead sees "You No Longer Have Access"', async () => {
  const lead = await signIn(server, 'lead@example.org', 'Lena Lead');
  const eventId = await createEvent(server, lead);
  const member = await addMember(server, lead, eventId, 'member@example.org', 'Milo Member', 'member');
  for (const [size, viewport] of [
    ['wide', WIDE],
    ['narrow', NARROW],
  ]) {
    const { page, close } = await launchBrowser({ viewport });
    try {
      if (size === 'narrow') {
        const again = await addMember(server, lead, eventId, 'member@example.org', '', 'member');
        member.token = again.token;
      }
      await useToken(page, `${server.url}/#/e/${eventId}/`, member.token);
      await page.getByText(' Live').waitFor();
      const results = await sendEventOps(server, lead, eventId, [{ op: 'del', kind: 'member', id: member.user.id }]);
      assert.equal(results[0].ok, true);
      await page.getByRole('heading', { name: 'You No Longer Have Access' }).waitFor();
      assert.equal(await page.getByText('This event was deleted, or you were removed from it.').count(), 1);
      assert.equal(await page.getByRole('navigation', { name: 'Event navigation' }).count(), 0);
      await checkPage(page, 'access-lost', [viewport]);
      await page.getByRole('link', { name: 'My Events' }).click();
      await page.getByRole('link', { name: '+ New Event' }).waitFor();
    } finally {
      await close();
    }
  }
});

test('a 401 leads to sign-in, and signing in returns to "#/"', async () => {
  const email = 'revoked@example.org';
  const token = await signIn(server, email, 'Rhea');
  const { page, close } = await launchBrowser({ viewport: WIDE });
  try {
    await useToken(page, `${server.url}/#/`, token);
    await page.getByText('No events yet. Create one, or join with an invitation code.').waitFor(); // the overview has answered
    const out = await api(server, 'POST', '/api/auth/signout', { token, body: {} });
    assert.equal(out.status, 200);
    // The home asks for the overview again when it opens: that request meets the 401.
    await page.getByRole('link', { name: 'Rhea' }).click();
    await page.getByRole('link', { name: '‹ My Events' }).click();
    await page.getByRole('heading', { name: 'Sign In Or Create An Account' }).waitFor();
    assert.match(page.url(), /#\/signin$/);
    assert.equal(await page.evaluate(() => localStorage.getItem('qv.token')), null);
    await signInThroughUi(page, { email });
    await page.getByRole('link', { name: '+ New Event' }).waitFor();
    assert.match(page.url(), /#\/$/);
  } finally {
    await close();
  }
});
