// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { act, cleanup, fireEvent, render, waitFor } from '@testing-library/preact';
import * as service from '../service';
import { endSession } from '../service/session';
import { eventHref, goTo } from './nav';
import { ToastHost } from './ToastHost';
import { AppRoot } from './AppRoot';
import { applyDisplayOptions } from './startup';

vi.mock('../service', async (original) => ({
  ...(await original<typeof import('../service')>()),
  currentEventStore: vi.fn(() => null),
  closeEventStore: vi.fn(),
  // An event store that never opens: the frame shows "Opening event…".
  openEventStore: vi.fn(() => ({ removed: false, conn: 'connecting', outbox: [], notifs: [] })),
  apiRequest: vi.fn(),
}));
// Of the page areas only the account pages are needed here, and a stand-in guest page.
vi.mock('./pages', async () => ({
  loadEveryArea: () => Promise.resolve(),
  allPages: () => ({}),
  allRootRoutes: () => ({
    ...firstRoutes,
    ...accountRoutes,
    rsvp: (p: { eventId: string; token: string }) => <p>{`Guest page ${p.eventId} ${p.token}`}</p>,
    join: (p: { code: string }) => <p>{`Join page ${p.code}`}</p>,
  }),
}));
const { ROOT_ROUTES: accountRoutes } = await import('../pages/account');
const { FIRST_ROOT_ROUTES: firstRoutes } = await import('../pages/account/routes');

const openStore = (eid: string) => vi.mocked(service.currentEventStore).mockReturnValue({ eid } as service.EventStore);
const api = vi.mocked(service.apiRequest);

beforeEach(() => {
  localStorage.clear();
  location.hash = '';
  vi.mocked(service.currentEventStore).mockReturnValue(null);
  api.mockReset();
  vi.mocked(service.closeEventStore).mockClear();
});
afterEach(cleanup);

describe('links inside the event', () => {
  test.each(['#/tasks', '/tasks', '#tasks', 'tasks'])('%s', (path) => {
    expect(eventHref(path)).toBe('#/tasks');
    openStore('ev1');
    expect(eventHref(path)).toBe('#/e/ev1/tasks');
  });

  test('queries and anchors stay; goTo sets the hash', () => {
    openStore('ev1');
    expect(eventHref('settings#copy')).toBe('#/e/ev1/settings#copy');
    goTo('tasks?f=open');
    expect(location.hash).toBe('#/e/ev1/tasks?f=open');
  });

  test('a toast with a link follows it inside the open event; a click never removes it', async () => {
    openStore('ev1');
    const { getByRole, getByText } = render(<ToastHost />);
    expect(getByRole('status').getAttribute('aria-live')).toBe('polite');
    act(() => service.toast('New message', 'info', '#/chat/event'));
    await waitFor(() => getByText('New message'));
    expect(getByText('New message').closest('.toast')!.className).toBe('toast info');
    fireEvent.click(getByText('New message'));
    expect(location.hash).toBe('#/e/ev1/chat/event');
    expect(getByText('New message')).toBeTruthy();
  });

  test("a toast's link is a link the keyboard reaches; a toast without one holds none", async () => {
    service.toastList.splice(0);
    openStore('ev1');
    const { getAllByRole, getByText } = render(<ToastHost />);
    act(() => {
      service.toast('New message', 'info', '#/chat/event');
      service.toast('Saved.', 'ok');
    });
    await waitFor(() => getByText('Saved.'));
    const links = getAllByRole('link').map((a) => [a.textContent, a.getAttribute('href')]);
    expect(links).toEqual([['New message', '#/e/ev1/chat/event']]);
  });
});

describe('the root router', () => {
  test('without a token the sign-in page shows at once, without a request', () => {
    const { getByText } = render(<AppRoot />);
    expect(getByText('Sign In Or Create An Account')).toBeTruthy();
    expect(api).not.toHaveBeenCalled();
  });

  test('with a token and an unreachable service: "Loading…" until the request fails, then sign-in', async () => {
    localStorage.setItem('qv.token', 'tok');
    let fail: (e: Error) => void = () => undefined;
    api.mockReturnValue(new Promise((_, reject) => (fail = reject)));
    const { getByText, queryByText } = render(<AppRoot />);
    expect(getByText('Loading…')).toBeTruthy();
    expect(api).toHaveBeenCalledWith('/api/me');
    await act(async () => fail(new Error('Failed to fetch')));
    await waitFor(() => getByText('Sign In Or Create An Account'));
    expect(queryByText('Loading…')).toBeNull();
  });

  test('a reload while the service is unreachable keeps the remembered account; a refusal does not', async () => {
    const ada = { id: 'u1', name: 'Ada', email: 'a@x', phone: '' };
    localStorage.setItem('qv.token', 'tok');
    localStorage.setItem('qv.me', JSON.stringify(ada));
    api.mockImplementation(async (path: string) => {
      if (path === '/api/me') throw new service.UnreachableError(new TypeError('Failed to fetch'));
      return [];
    });
    const first = render(<AppRoot />);
    await first.findByText('Ada');
    cleanup();
    api.mockImplementation(async () => {
      throw new Error('Request failed (500)');
    });
    const second = render(<AppRoot />);
    await second.findByText('Sign In Or Create An Account');
  });

  test('the guest page shows without sign-in, before the user request answers', () => {
    localStorage.setItem('qv.token', 'tok');
    api.mockReturnValue(new Promise(() => undefined));
    location.hash = '#/rsvp/ev1/tok1';
    const { getByText } = render(<AppRoot />);
    expect(getByText('Guest page ev1 tok1')).toBeTruthy();
  });

  test('#/e/ and #/myday show the events home; leaving the event pages closes the store', async () => {
    localStorage.setItem('qv.token', 'tok');
    api.mockImplementation(async (path: string) =>
      path === '/api/me' ? { id: 'u1', name: 'Ada', email: 'a@x', phone: '' } : [],
    );
    location.hash = '#/e/';
    const { findByText } = render(<AppRoot />);
    await findByText('No events yet. Create one, or join with an invitation code.');
    await waitFor(() => expect(service.closeEventStore).toHaveBeenCalled());
    vi.mocked(service.closeEventStore).mockClear();
    await act(async () => {
      location.hash = '#/myday';
      window.dispatchEvent(new HashChangeEvent('hashchange'));
    });
    await findByText('+ New Event');
    await act(async () => {
      location.hash = '#/account';
      window.dispatchEvent(new HashChangeEvent('hashchange'));
    });
    await findByText('My Account');
    await waitFor(() => expect(service.closeEventStore).toHaveBeenCalled());
  });

  test.each([
    ['#/e/', true],
    ['#/account', true],
    ['#/e/ev1/chat', false],
    ['#/e/ev2/', false],
  ])('from an event page to %s closes the event store: %s', async (next, closes) => {
    localStorage.setItem('qv.token', 'tok');
    api.mockImplementation(async (path: string) =>
      path === '/api/me' ? { id: 'u1', name: 'Ada', email: 'a@x', phone: '' } : [],
    );
    location.hash = '#/e/ev1/tasks';
    const { findByText } = render(<AppRoot />);
    await findByText('Opening event…');
    vi.mocked(service.closeEventStore).mockClear();
    await act(async () => {
      location.hash = next;
      window.dispatchEvent(new HashChangeEvent('hashchange'));
    });
    expect(vi.mocked(service.closeEventStore).mock.calls.length > 0).toBe(closes);
  });

  test('a request the service refuses as signed out leads to sign-in', async () => {
    localStorage.setItem('qv.token', 'tok');
    api.mockImplementation(async (path: string) =>
      path === '/api/me' ? { id: 'u1', name: 'Ada', email: 'a@x', phone: '' } : [],
    );
    location.hash = '#/account';
    const { findByText } = render(<AppRoot />);
    await findByText('My Account');
    act(() => endSession());
    expect(location.hash).toBe('#/signin');
    await act(async () => {
      window.dispatchEvent(new HashChangeEvent('hashchange'));
    });
    await findByText('Send Me A Code');
    expect(localStorage.getItem('qv.token')).toBeNull();
  });

  test('an invitation link opened after the session ended shows sign-in, then its join page at the same address', async () => {
    localStorage.setItem('qv.token', 'expired');
    location.hash = '#/join/c0de';
    api.mockImplementation(async (path: string) => {
      if (path === '/api/me') {
        await Promise.resolve(); // the answer comes after the root view has subscribed
        endSession();
        throw new service.RequestError('Please sign in again.', 401);
      }
      if (path === '/api/auth/code') return { mailed: true };
      if (path === '/api/auth/verify')
        return { token: 'new', user: { id: 'u1', name: 'Ada', email: 'a@x', phone: '' } };
      return [];
    });
    const { getByLabelText, getByText, findByText } = render(<AppRoot />);
    await findByText('Send Me A Code');
    expect(location.hash).toBe('#/join/c0de');
    fireEvent.input(getByLabelText('E-mail'), { target: { value: 'a@x.org' } });
    fireEvent.click(getByText('Send Me A Code'));
    await findByText('Enter Your Code');
    fireEvent.input(getByLabelText('6-digit code'), { target: { value: '123456' } });
    fireEvent.click(getByText('Sign In'));
    await findByText('Join page c0de');
    expect(location.hash).toBe('#/join/c0de');
  });

  test('signing in on "#/signin" keeps the user and returns to "#/"', async () => {
    location.hash = '#/signin';
    api.mockImplementation(async (path: string) => {
      if (path === '/api/auth/code') return { mailed: true };
      if (path === '/api/auth/verify')
        return { token: 'new', user: { id: 'u1', name: 'Ada', email: 'a@x', phone: '' } };
      return [];
    });
    const { getByLabelText, getByText, findByText } = render(<AppRoot />);
    fireEvent.input(getByLabelText('E-mail'), { target: { value: 'a@x.org' } });
    fireEvent.click(getByText('Send Me A Code'));
    await findByText('Enter Your Code');
    fireEvent.input(getByLabelText('6-digit code'), { target: { value: '123456' } });
    fireEvent.click(getByText('Sign In'));
    await waitFor(() => expect(location.hash).toBe('#/'));
    await act(async () => {
      window.dispatchEvent(new HashChangeEvent('hashchange'));
    });
    await findByText('Ada');
    expect(localStorage.getItem('qv.token')).toBe('new');
  });
});

describe('display options at start', () => {
  const contrast = (more: boolean) =>
    vi.stubGlobal('matchMedia', (q: string) => ({ matches: more && q === '(prefers-contrast: more)' }));

  afterEach(() => {
    document.body.className = '';
    vi.unstubAllGlobals();
  });

  test.each([
    [{}, false, ''],
    [{ 'qv.big': '1' }, false, 'big'],
    [{ 'qv.hc': '1' }, false, 'hc'],
    [{ 'qv.hc': '', 'qv.big': '' }, true, 'hc'],
  ])('stored %o with more contrast %s gives body classes "%s"', (stored, more, classes) => {
    for (const [k, v] of Object.entries(stored)) localStorage.setItem(k, v);
    contrast(more);
    applyDisplayOptions();
    expect(document.body.className).toBe(classes);
  });
});
