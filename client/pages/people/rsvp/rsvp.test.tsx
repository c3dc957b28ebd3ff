// @vitest-environment happy-dom
// @vitest-environment-options {"url": "https://plan.example.org/app/#/rsvp/ev%201/tok%2F1"}
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { setSessionToken } from '../../../service';
import { RsvpPage } from './RsvpPage';
import { RELOAD_MS } from './useRsvpPage';
import type { RsvpPageData } from './rsvpApi';

// The QR encoder is loaded on first use, which takes a while on a busy machine.
const QR_WAIT = 5000;

const HOUR = 3_600_000;
const START = Date.UTC(2030, 5, 1, 16, 0);

function pageData(guest: Partial<RsvpPageData['guest']> = {}, more: Partial<RsvpPageData> = {}): RsvpPageData {
  return {
    event: { title: 'Garden Party', start: START, tz: 'Europe/Paris', venue: 'Old Mill', address: '1 Mill Lane' },
    announcements: [],
    guest: { name: 'Ada', rsvp: 'invited', adults: 1, children: 0, meal: '', dietary: '', ...guest },
    schedule: [],
    ...more,
  };
}

const json = (status: number, body: unknown) =>
  new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });

const fetchMock = vi.fn();
beforeEach(() => {
  localStorage.clear();
  fetchMock.mockReset();
  vi.stubGlobal('fetch', fetchMock);
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const show = () => render(<RsvpPage eventId="ev%201" token="tok%2F1" />);
const ready = () => screen.findByText('Hello, Ada');
const calls = () => fetchMock.mock.calls.map(([url, init]) => [init.method, url]);
const minuteLater = () =>
  act(() => {
    vi.advanceTimersByTime(RELOAD_MS);
  });
const qr = () => screen.queryByAltText('Check-in QR code');

describe('loading', () => {
  test('asks with the route values encoded and without the session stored on the device, then every minute until the page goes', async () => {
    setSessionToken('organiser-session');
    fetchMock.mockImplementation(async () => json(200, pageData()));
    const { unmount } = show();
    await ready();
    const [, init] = fetchMock.mock.calls[0];
    expect(init.headers).toEqual({});
    minuteLater();
    minuteLater();
    expect(calls()).toEqual([
      ['GET', '/api/rsvp/ev%201/tok%2F1'],
      ['GET', '/api/rsvp/ev%201/tok%2F1'],
      ['GET', '/api/rsvp/ev%201/tok%2F1'],
    ]);
    act(() => unmount());
    minuteLater();
    minuteLater();
    expect(fetchMock).toHaveBeenCalledTimes(3);
    // Shown again, it starts over.
    show();
    await ready();
    expect(fetchMock).toHaveBeenCalledTimes(4);
  });

  test('a link the service does not know shows its text; nothing else is shown', async () => {
    fetchMock.mockResolvedValue(json(404, { error: 'Invitation not found.' }));
    show();
    expect(screen.getByText('Loading invitation…')).toBeTruthy();
    await screen.findByRole('heading', { name: 'Invitation Not Found' });
    expect(screen.getByText('Invitation not found.')).toBeTruthy();
    expect(screen.queryByText('Send Reply')).toBeNull();
  });

  test('a failed reload keeps the last good page, check-in code included, and the next good one replaces it', async () => {
    fetchMock
      .mockResolvedValueOnce(json(200, pageData({ rsvp: 'accepted', table: '7' })))
      .mockRejectedValueOnce(new TypeError('Failed to fetch'))
      .mockResolvedValueOnce(json(200, pageData({ rsvp: 'accepted', table: '8', checkedIn: START })));
    show();
    await ready();
    await waitFor(() => expect(qr()).toBeTruthy(), { timeout: QR_WAIT });
    minuteLater();
    await screen.findByText(/Not updated just now/);
    expect(screen.queryByText('Invitation Not Found')).toBeNull();
    expect([screen.getByText('7').tagName, !!qr()]).toEqual(['B', true]);
    minuteLater();
    await screen.findByText('8');
    expect(screen.queryByText(/Not updated just now/)).toBeNull();
    expect(screen.getByText('✓ You are checked in. Enjoy!')).toBeTruthy();
  });
});

test.each([
  ['the service is down', () => json(502, '<html>'), false],
  ['the service fails', () => json(500, { error: 'Something broke.' }), false],
  ['the invitation is gone', () => json(404, { error: 'Invitation not found.' }), true],
])('a reload after a good start when %s: error view %s', async (_case, answer, errorView) => {
  fetchMock.mockResolvedValueOnce(json(200, pageData({ rsvp: 'accepted' }))).mockResolvedValueOnce(answer());
  show();
  await ready();
  minuteLater();
  await screen.findByText(errorView ? 'Invitation Not Found' : /^Not updated just now/);
  expect(!!screen.queryByText('Hello, Ada')).toBe(!errorView);
});

describe('the page', () => {
  test('shows the invitation in the event zone, announcements and the guest schedule with its delays', async () => {
    fetchMock.mockResolvedValue(
      json(
        200,
        pageData(
          {},
          {
            announcements: [
              { title: 'Parking', body: 'Use the field', priority: 'important' },
              { title: 'Storm', body: 'Inside', priority: 'urgent' },
              { title: 'Fire', body: 'Out', priority: 'critical' },
            ],
            schedule: [
              { start: START, title: 'Welcome', location: 'Garden', delayMins: -15 },
              { start: START + HOUR, title: 'Dinner', delayMins: 20, status: 'live' },
              { start: START + 2 * HOUR, title: 'Dance', delayMins: 0 },
              { start: START + 3 * HOUR, title: 'Farewell' },
            ],
          },
        ),
      ),
    );
    show();
    await ready();
    expect(screen.getByText('📍 Old Mill, 1 Mill Lane')).toBeTruthy();
    const card = screen.getByText('You are invited').parentElement!;
    expect(card.style.borderTop).toContain('var(--gold)');
    const borders = ['Parking', 'Storm', 'Fire'].map(
      (t) => screen.getByText(`📣 ${t}`).parentElement!.style.borderColor,
    );
    expect(borders).toEqual(['', 'var(--bad)', 'var(--bad)']);
    const rows = [...screen.getByRole('heading', { name: 'Schedule' }).parentElement!.querySelectorAll('.row')];
    expect(rows.map((r) => r.textContent)).toEqual([
      '6:00 PMWelcome · Garden15 min earlier',
      '7:00 PMDinner20 min laterNow',
      '8:00 PMDance',
      '9:00 PMFarewell',
    ]);
  });

  test('the event colour tops the invitation; no schedule card without items', async () => {
    fetchMock.mockResolvedValue(json(200, pageData({}, { event: { ...pageData().event, color: '#7CC4FF' } })));
    show();
    await ready();
    expect(screen.getByText('You are invited').parentElement!.style.borderTop).toContain('#7CC4FF');
    expect(screen.queryByRole('heading', { name: 'Schedule' })).toBeNull();
  });
});

describe('replying', () => {
  test('an accepted reply is sent over the loaded record; the code shows once the stored reply says accepted', async () => {
    fetchMock.mockResolvedValueOnce(json(200, pageData({ table: '4' })));
    show();
    await ready();
    fireEvent.click(screen.getByText('Joyfully Accept'));
    expect(screen.getByText('Joyfully Accept').getAttribute('aria-pressed')).toBe('true');
    fireEvent.input(screen.getByLabelText('Adults'), { target: { value: '3' } });
    fireEvent.input(screen.getByLabelText('Children'), { target: { value: '' } });
    fireEvent.input(screen.getByLabelText('Meal preference'), { target: { value: 'Fish' } });
    expect(qr()).toBeNull();

    fetchMock
      .mockResolvedValueOnce(json(200, { ok: true }))
      .mockResolvedValueOnce(json(200, pageData({ table: '4', rsvp: 'accepted', adults: 3, meal: 'Fish' })));
    fireEvent.click(screen.getByText('Send Reply'));
    await screen.findByText('Thank you — your reply is saved.');
    const [url, init] = fetchMock.mock.calls[1];
    expect([init.method, url, init.headers]).toEqual([
      'POST',
      '/api/rsvp/ev%201/tok%2F1',
      { 'content-type': 'application/json' },
    ]);
    expect(JSON.parse(init.body)).toEqual({
      name: 'Ada',
      rsvp: 'accepted',
      adults: 3,
      children: 0,
      meal: 'Fish',
      dietary: '',
      table: '4',
    });
    await waitFor(() => expect(qr()?.getAttribute('src')).toMatch(/^data:image\/png/), { timeout: QR_WAIT });
    expect(screen.getByText('Show this at the entrance.')).toBeTruthy();
  });

  test('"Maybe" hides the party fields and sends them as loaded', async () => {
    fetchMock.mockResolvedValueOnce(json(200, pageData({ rsvp: 'accepted', adults: 2, meal: 'Veg' })));
    show();
    await ready();
    expect(screen.getByLabelText('Adults')).toBeTruthy();
    fireEvent.click(screen.getByText('Maybe'));
    expect(screen.queryByLabelText('Adults')).toBeNull();
    fetchMock.mockResolvedValue(json(200, { ok: true }));
    fireEvent.click(screen.getByText('Send Reply'));
    await screen.findByText('Thank you — your reply is saved.');
    expect(JSON.parse(fetchMock.mock.calls[1][1].body)).toMatchObject({ rsvp: 'maybe', adults: 2, meal: 'Veg' });
  });

  test('a reply that fails keeps the form as filled and says it did not go through', async () => {
    fetchMock.mockResolvedValueOnce(json(200, pageData()));
    show();
    await ready();
    fireEvent.click(screen.getByText('Joyfully Accept'));
    fireEvent.input(screen.getByLabelText('Adults'), { target: { value: '4' } });
    fetchMock.mockResolvedValueOnce(json(400, { error: 'Party size must be a whole number from 0 to 50.' }));
    fireEvent.click(screen.getByText('Send Reply'));
    await screen.findByRole('alert');
    expect(screen.getByRole('alert').textContent).toBe(
      'Your reply did not go through: Party size must be a whole number from 0 to 50.',
    );
    expect((screen.getByLabelText('Adults') as HTMLInputElement).value).toBe('4');
    expect(screen.getByText('Joyfully Accept').getAttribute('aria-pressed')).toBe('true');
    expect(screen.queryByText('Thank you — your reply is saved.')).toBeNull();
    expect(screen.queryByText('Invitation Not Found')).toBeNull();
  });
});

describe('what a reply sends', () => {
  test("only what the guest changed goes over the record as last loaded: a coordinator's later edit is kept", async () => {
    fetchMock.mockResolvedValueOnce(json(200, pageData({ adults: undefined, dietary: '' })));
    show();
    await ready();
    fireEvent.click(screen.getByText('Joyfully Accept'));
    fetchMock.mockResolvedValueOnce(
      json(200, pageData({ adults: undefined, dietary: 'Shellfish allergy, see note', table: '5' })),
    );
    minuteLater();
    await screen.findByText('5');
    fireEvent.input(screen.getByLabelText('Meal preference'), { target: { value: 'Fish' } });
    fetchMock.mockResolvedValue(json(200, { ok: true }));
    fireEvent.click(screen.getByText('Send Reply'));
    await screen.findByText('Thank you — your reply is saved.');
    expect(JSON.parse(fetchMock.mock.calls[2][1].body)).toEqual({
      name: 'Ada',
      rsvp: 'accepted',
      children: 0,
      meal: 'Fish',
      dietary: 'Shellfish allergy, see note',
      table: '5',
    });
  });
});

describe("another guest's link on the same page", () => {
  const guests: Record<string, RsvpPageData['guest']> = {
    tokAna: { name: 'Ana', rsvp: 'invited', adults: 1, children: 0 },
    tokBen: { name: 'Ben', rsvp: 'invited', dietary: 'Gluten-free' },
  };
  /** Answers GETs with the token's guest, each held until `let` is called when `held` is set. */
  function service(held = new Set<string>()) {
    const waiting: (() => void)[] = [];
    fetchMock.mockImplementation(async (url: string, init: RequestInit) => {
      const token = url.split('/').pop()!;
      if (init.method === 'POST') return json(200, { ok: true });
      if (!guests[token]) return json(404, { error: 'Invitation not found.' });
      if (held.has(token)) await new Promise<void>((go) => waiting.push(go));
      return json(200, pageData(guests[token]));
    });
    return { letThrough: () => waiting.splice(0).forEach((go) => go()) };
  }
  const page = (token: string) => <RsvpPage eventId="ev1" token={token} />;
  const posted = () =>
    fetchMock.mock.calls
      .filter(([, init]) => init.method === 'POST')
      .map(([url, init]) => [url, JSON.parse(init.body)]);

  test("shows nothing of the first guest while the next loads, then the next guest's own record and form", async () => {
    const held = new Set<string>();
    const { letThrough } = service(held);
    const { rerender } = render(page('tokAna'));
    await screen.findByText('Hello, Ana');
    fireEvent.click(screen.getByText('Joyfully Accept'));
    fireEvent.input(screen.getByLabelText('Adults'), { target: { value: '3' } });
    fireEvent.input(screen.getByLabelText('Meal preference'), { target: { value: 'Vegan' } });
    fireEvent.input(screen.getByLabelText('Allergies / dietary needs'), { target: { value: 'No nuts' } });
    fireEvent.click(screen.getByText('Send Reply'));
    await screen.findByText('Thank you — your reply is saved.');

    held.add('tokBen');
    rerender(page('tokBen'));
    expect(screen.getByText('Loading invitation…')).toBeTruthy();
    expect([screen.queryByText('Hello, Ana'), screen.queryByText('Send Reply')]).toEqual([null, null]);
    letThrough();
    await screen.findByText('Hello, Ben');
    expect(screen.queryByText('Thank you — your reply is saved.')).toBeNull();
    expect(screen.getByText('Joyfully Accept').getAttribute('aria-pressed')).toBe('false');
    fireEvent.click(screen.getByText('Send Reply'));
    await screen.findByText('Thank you — your reply is saved.');
    expect(posted()).toEqual([
      [
        '/api/rsvp/ev1/tokAna',
        { ...pageData(guests.tokAna).guest, rsvp: 'accepted', adults: 3, meal: 'Vegan', dietary: 'No nuts' },
      ],
      ['/api/rsvp/ev1/tokBen', pageData(guests.tokBen).guest],
    ]);
  });

  test('a late answer for the link shown before is dropped, and an error view does not follow to the next link', async () => {
    const held = new Set<string>();
    const { letThrough } = service(held);
    const { rerender } = render(page('tokAna'));
    await screen.findByText('Hello, Ana');
    held.add('tokAna');
    minuteLater(); // Ana's reload is on its way
    rerender(page('tokBen'));
    await screen.findByText('Hello, Ben');
    letThrough();
    await act(async () => {
      await new Promise((r) => setTimeout(r, 20));
    });
    expect([!!screen.queryByText('Hello, Ben'), !!screen.queryByText('Hello, Ana')]).toEqual([true, false]);

    rerender(page('tokGone'));
    await screen.findByRole('heading', { name: 'Invitation Not Found' });
    held.clear();
    rerender(page('tokAna'));
    await screen.findByText('Hello, Ana');
  });
});
