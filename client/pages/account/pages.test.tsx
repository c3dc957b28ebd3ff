// @vitest-environment happy-dom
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
}));
const api = vi.mocked(service.apiRequest);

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

  test('a failed overview shows the empty state; "Join" has no target while empty', async () => {
    api.mockRejectedValueOnce(new Error('down'));
    const page = render(<EventsHomePage me={me} />);
    await page.findByText('No events yet. Create one, or join with an invitation code.');
    const join = page.getByText('Join');
    expect(join.getAttribute('href')).toBeNull();
    fireEvent.input(page.getByPlaceholderText('Invitation code or link'), {
      target: { value: 'https://x/#/join/abc' },
    });
    expect(join.getAttribute('href')).toBe('#/join/abc');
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
