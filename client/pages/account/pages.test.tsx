// @vitest-environment happy-dom
import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/preact';
import * as service from '../../service';
import { NOT_SWITCHED_ON, SignInPage } from './SignInPage';
import { AccountPage, DELETE_PROMPT } from './AccountPage';
import { EventsHomePage } from './EventsHomePage';
import { NewEventPage } from './NewEventPage';

vi.mock('../../service', async (original) => ({
  ...(await original<typeof import('../../service')>()),
  apiRequest: vi.fn(),
  sendQueuedOps: vi.fn(async () => undefined),
}));
const api = vi.mocked(service.apiRequest);
const sendQueuedOps = vi.mocked(service.sendQueuedOps);

beforeEach(() => {
  api.mockReset();
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('sign-in', () => {
  async function toCodeStep(answer: object) {
    api.mockResolvedValueOnce(answer);
    const page = render(<SignInPage onIn={vi.fn()} />);
    fireEvent.input(page.getByLabelText('E-mail'), { target: { value: 'a@x.org' } });
    fireEvent.keyDown(page.getByLabelText('E-mail'), { key: 'Enter' });
    await waitFor(() => expect(api).toHaveBeenCalledWith('/api/auth/code', { body: { email: 'a@x.org' } }));
    return page;
  }

  test('no e-mail sent and no code: stays on step 1 with the "not switched on" text', async () => {
    const page = await toCodeStep({ mailed: false });
    await page.findByText(NOT_SWITCHED_ON);
    expect(page.getByRole('alert').textContent).toBe(NOT_SWITCHED_ON);
    expect(page.getByText('Sign In Or Create An Account')).toBeTruthy();
  });

  test('the same answer with "fixed" opens the code step without a test-code line', async () => {
    const page = await toCodeStep({ mailed: false, fixed: true });
    await page.findByText('Enter Your Code');
    expect(page.queryByText(/Test server/)).toBeNull();
  });

  test("a test server's code shows; letters vanish; Sign In waits for six digits; a failure keeps the code", async () => {
    const page = await toCodeStep({ mailed: true, devCode: '482913' });
    await page.findByText('Enter Your Code');
    expect(page.getByText(/Test server: your code is/).textContent).toBe('Test server: your code is 482913');
    const code = page.getByLabelText('6-digit code') as HTMLInputElement;
    fireEvent.input(code, { target: { value: '48 29a1' } });
    expect(code.value).toBe('48291');
    expect((page.getByText('Sign In') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(code, { key: 'Enter' });
    expect(api).toHaveBeenCalledTimes(1);
    fireEvent.input(code, { target: { value: '4829133' } });
    expect(code.value).toBe('482913');
    api.mockRejectedValueOnce(new Error('That code is wrong or has expired.'));
    fireEvent.click(page.getByText('Sign In'));
    await page.findByText('That code is wrong or has expired.');
    expect(api).toHaveBeenLastCalledWith('/api/auth/verify', { body: { email: 'a@x.org', code: '482913', name: '' } });
    expect(code.value).toBe('482913');
    fireEvent.click(page.getByText('Use another e-mail'));
    expect(page.getByText('That code is wrong or has expired.')).toBeTruthy();
    expect((page.getByLabelText('E-mail') as HTMLInputElement).value).toBe('a@x.org');
  });

  test('Enter in an empty e-mail field does nothing', () => {
    const page = render(<SignInPage onIn={vi.fn()} />);
    fireEvent.keyDown(page.getByLabelText('E-mail'), { key: 'Enter' });
    expect(api).not.toHaveBeenCalled();
    expect((page.getByText('Send Me A Code') as HTMLButtonElement).disabled).toBe(true);
  });
});

describe('account', () => {
  const me = { id: 'u1', name: 'Ada', email: 'ada@x.org', phone: '' };

  test.each(['delete', ' DELETE', null])('answering the delete prompt with %j does nothing', (answer) => {
    const ask = vi.fn(() => answer);
    vi.stubGlobal('prompt', ask);
    const page = render(<AccountPage me={me} setMe={vi.fn()} />);
    fireEvent.click(page.getByText('Delete My Account'));
    expect(ask).toHaveBeenCalledWith(DELETE_PROMPT);
    expect(api).not.toHaveBeenCalled();
  });

  test('Save sends the fields as typed with the device zone and keeps the answer', async () => {
    const setMe = vi.fn();
    api.mockResolvedValueOnce({ ...me, phone: '555' });
    const page = render(<AccountPage me={me} setMe={setMe} />);
    expect(page.getByText('E-mail: ada@x.org · Time zone: UTC')).toBeTruthy();
    fireEvent.input(page.getByLabelText('Mobile'), { target: { value: '555' } });
    fireEvent.click(page.getByText('Save'));
    await waitFor(() => expect(setMe).toHaveBeenCalledWith({ ...me, phone: '555' }));
    expect(api).toHaveBeenCalledWith('/api/me', { method: 'PATCH', body: { name: 'Ada', phone: '555', tz: 'UTC' } });
  });
});

describe('events home', () => {
  const me = { id: 'u1', name: 'Ada', email: 'ada@x.org', phone: '' };
  const base = {
    type: 'Wedding',
    tz: 'UTC',
    phase: 'plan',
    counts: { overdue: 2, blocked: 0 },
    mine: { overdue: 0, today: 0, approvals: 0 },
  };

  test('a card without readiness shows no readiness row or chips; no badge at 0 unread; one event has no totals', async () => {
    const start = Date.now() + 10 * 86_400_000;
    api.mockResolvedValueOnce([{ ...base, id: 'e1', title: 'Gala', role: 'admin', start, end: start + 1, unread: 0 }]);
    const page = render(<EventsHomePage me={me} />);
    await page.findByText('Gala');
    expect(page.queryByText(/overdue/)).toBeNull();
    expect(page.container.querySelector('.badge')).toBeNull();
    expect(page.queryByText('Overdue For Me')).toBeNull();
    expect(page.getByText('Nothing assigned to you')).toBeTruthy();
    expect(page.getByText('admin')).toBeTruthy();
  });

  test('an answered failure shows its text, not the empty state; "Join" has no target while empty', async () => {
    api.mockRejectedValueOnce(new Error('The database is locked.'));
    const page = render(<EventsHomePage me={me} />);
    await page.findByText('Your events could not be loaded: The database is locked.');
    expect(page.queryByText(/No events yet/)).toBeNull();
    expect(page.queryByText(/cannot be reached/)).toBeNull();
    const join = page.getByText('Join');
    expect(join.getAttribute('href')).toBeNull();
    fireEvent.input(page.getByPlaceholderText('Invitation code or link'), {
      target: { value: 'https://x/#/join/abc' },
    });
    expect(join.getAttribute('href')).toBe('#/join/abc');
  });

  describe('without the service', () => {
    const unreachable = () => new service.UnreachableError(new TypeError('Failed to fetch'));
    const start = Date.now() + 10 * 86_400_000;
    const copy = (uid: string, title: string, tasks: object = {}, notifs: object[] = []) => ({
      uid,
      seq: 4,
      feed: [],
      notifs,
      state: {
        meta: { id: 'ignored', title, type: 'Wedding', start, end: start + 3_600_000, tz: 'UTC' },
        member: { [uid]: { id: uid, userId: uid, role: 'admin', name: 'Ada' } },
        task: tasks,
        activity: {},
      },
    });

    beforeEach(() => {
      vi.stubGlobal('indexedDB', new IDBFactory());
      sendQueuedOps.mockClear();
      service.setSessionToken('tok');
    });

    async function saveCopies(copies: Record<string, object>) {
      for (const [eventId, value] of Object.entries(copies)) service.saveOffline(`ev:${eventId}`, value);
      // Each save opens the database on its own; wait until all are readable.
      await waitFor(async () => expect(await service.loadOffline(`ev:${Object.keys(copies).at(-1)}`)).toBeTruthy());
    }

    test("lists the person's saved events with figures worked out from each copy, and says why", async () => {
      const past = Date.now() - 86_400_000;
      await saveCopies({
        evGala: copy(
          'u1',
          'Harbour Gala',
          {
            t1: { id: 't1', title: 'Book band', status: 'not_started', ownerId: 'u1', due: past },
            t2: { id: 't2', title: 'Print menus', status: 'blocked', ownerId: 'u2' },
          },
          [{ id: 'n1' }, { id: 'n2' }, { id: 'n3', read: past }],
        ),
        evOther: copy('u2', 'Someone Else’s Party'),
      });
      api.mockRejectedValueOnce(unreachable());
      const page = render(<EventsHomePage me={me} />);
      await page.findByText('Harbour Gala');
      expect(page.getByRole('status').textContent).toBe(
        'Showing the events saved on this device: the service cannot be reached.',
      );
      expect(page.queryByText('Someone Else’s Party')).toBeNull();
      expect(page.queryByText(/No events yet/)).toBeNull();
      const card = page.getByText('Harbour Gala').closest('a')!;
      expect(card.getAttribute('href')).toBe('#/e/evGala/');
      expect(card.textContent).toContain('admin');
      expect(card.textContent).toContain('1 overdue');
      expect(card.textContent).toContain('1 blocked');
      expect(card.querySelector('.badge')!.textContent).toBe('2');
    });

    test('with nothing saved it says so instead of "No events yet"', async () => {
      api.mockRejectedValueOnce(unreachable());
      const page = render(<EventsHomePage me={me} />);
      await page.findByText('The service cannot be reached, and no events are saved on this device yet.');
      expect(page.queryByText(/No events yet/)).toBeNull();
    });

    test('asks again on focus and after a back-off; once answered it shows the service list and sends queued changes', async () => {
      api.mockRejectedValue(unreachable());
      const page = render(<EventsHomePage me={me} />);
      await page.findByRole('status');
      expect(api).toHaveBeenCalledTimes(1);

      await waitFor(() => expect(api).toHaveBeenCalledTimes(2), { timeout: 8000 }); // the back-off's 2 s, on a busy machine
      window.dispatchEvent(new Event('focus'));
      await waitFor(() => expect(api).toHaveBeenCalledTimes(3));
      expect(sendQueuedOps).not.toHaveBeenCalled();

      api.mockReset();
      api.mockResolvedValue([{ ...base, id: 'e1', title: 'Gala', role: 'admin', start, end: start + 1, unread: 0 }]);
      window.dispatchEvent(new Event('online'));
      await page.findByText('Gala');
      expect(page.queryByRole('status')).toBeNull();
      expect(sendQueuedOps).toHaveBeenCalledWith('u1');

      // Answered: focus no longer asks.
      window.dispatchEvent(new Event('focus'));
      await new Promise((resolve) => setTimeout(resolve, 50));
      expect(api).toHaveBeenCalledTimes(1);
    }, 15_000);
  });
});

describe('new event', () => {
  const wedding = {
    key: 'wedding',
    name: 'Wedding',
    blurb: 'The big day',
    type: 'Wedding',
    activities: [
      { icon: '💍', n: 3 },
      { icon: '🎵', n: 2 },
    ],
  };

  test('the wedding tile is chosen at first; a failure shows in an alert and keeps the form; saved plans go as myTemplate', async () => {
    let fail: (e: Error) => void = () => undefined;
    api.mockImplementation(async (path: string) => {
      if (path === '/api/templates') return [wedding];
      if (path === '/api/templates/mine') return [{ id: 'tp1', name: 'Last Year' }];
      return new Promise((_, reject) => (fail = reject));
    });
    const alert = vi.fn();
    vi.stubGlobal('alert', alert);
    const page = render(<NewEventPage />);
    const tile = await page.findByText('Wedding');
    expect(tile.closest('button')!.getAttribute('aria-pressed')).toBe('true');
    expect(page.getByText('💍 🎵 · 5 tasks')).toBeTruthy();
    expect(page.getByText('⭐ Last Year')).toBeTruthy();
    fireEvent.input(page.getByLabelText('Event name'), { target: { value: 'Gala' } });
    fireEvent.click(page.getByText('Create Event'));
    await page.findByText('Creating…');
    expect(api).toHaveBeenLastCalledWith('/api/events', {
      body: expect.objectContaining({ title: 'Gala', template: 'wedding', type: 'Wedding' }),
    });
    fail(new Error('Give the event a name.'));
    await page.findByText('Create Event');
    expect(alert).toHaveBeenCalledWith('Give the event a name.');
    expect((page.getByLabelText('Event name') as HTMLInputElement).value).toBe('Gala');

    fireEvent.click(page.getByText('⭐ Last Year'));
    expect(page.getByText('⭐ Last Year').closest('button')!.getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(page.getByText('Create Event'));
    await waitFor(() =>
      expect(api).toHaveBeenLastCalledWith('/api/events', {
        body: expect.objectContaining({ myTemplate: 'tp1', type: 'Custom' }),
      }),
    );
  });
});
