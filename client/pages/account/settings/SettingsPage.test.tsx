// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { makeState } from '../../../testing/state';
import type { StateParts } from '../../../testing/state';
import { FakeSocket } from '../../../testing/fakeSocket';
import { acknowledge, openTestEvent, sentChanges } from '../../../testing/store';
import { DEFAULT_NOTIFICATION_PREFS } from '../../../model';
import { enablePushNotifications, setDownloadKey, setSessionToken, toastList } from '../../../service';
import { SettingsPage } from './SettingsPage';

vi.mock('../../../service/push', () => ({ enablePushNotifications: vi.fn() }));

const people: StateParts['member'] = [
  { userId: 'ada', name: 'Ada', role: 'admin' },
  { userId: 'cy', name: 'Cy', role: 'coordinator', icsKey: 'ics-cy' },
  { userId: 'mia', name: 'Mia', role: 'member' },
  { userId: 'val', name: 'Val', role: 'vendor' },
];

function open(me: string, parts: StateParts = {}) {
  const opened = openTestEvent(
    makeState({ member: people, ...parts, meta: { title: 'Harbour Gala', type: 'Gala', tz: 'UTC', ...parts.meta } }),
    me,
  );
  render(<SettingsPage />);
  return opened;
}

const fetchMock = vi.fn();
beforeEach(() => {
  fetchMock.mockReset();
  fetchMock.mockResolvedValue(new Response('{"ok":true}', { headers: { 'content-type': 'application/json' } }));
  vi.stubGlobal('fetch', fetchMock);
  location.hash = '#/e/ev1/settings';
});
afterEach(() => {
  cleanup();
  toastList.splice(0);
  vi.unstubAllGlobals();
  document.body.className = '';
});

const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const box = (label: string) => screen.getByRole('checkbox', { name: label }) as HTMLInputElement;
const toasts = () => toastList.map((t) => [t.kind, t.text]);
const leave = (label: string, value: string) => {
  fireEvent.input(field(label), { target: { value } });
  fireEvent.blur(field(label));
};
/** Lets the store's change signal (a microtask) reach the page, as between two clicks of a person. */
const settle = () => act(async () => undefined);
const requests = () =>
  fetchMock.mock.calls.map(([url, init]) => [init?.method ?? 'GET', url, init?.body && JSON.parse(init.body)]);

describe('the cards each person sees', () => {
  const LEAD_CARDS = ['Event', 'Event Notification Policy'];
  const EVERYONE = ['My Notifications for this event', 'Calendar', 'Display'];
  it.each([
    ['ada', [...LEAD_CARDS, ...EVERYONE, 'Reuse This Plan', 'Your Data']],
    ['cy', [...LEAD_CARDS, ...EVERYONE, 'Reuse This Plan', 'Your Data']],
    ['mia', [...EVERYONE, 'Your Data']],
    ['val', [...EVERYONE, 'Your Data']],
  ])('%s', (me, cards) => {
    open(me);
    expect(screen.getAllByRole('heading', { level: 2 }).map((h) => h.textContent)).toEqual(cards);
    expect(document.getElementById('notify')?.querySelector('h2')?.textContent).toBe('My Notifications for this event');
    expect(!!document.getElementById('copy')).toBe(cards.includes('Reuse This Plan'));
  });
});

describe('the event card', () => {
  it('saves a text field on leaving it: name and venue only when changed, the others always', () => {
    const { socket } = open('cy', { meta: { venue: 'Pier 4', address: 'Quay 1' } });
    for (const label of ['Name', 'Venue', 'Type', 'Address']) fireEvent.blur(field(label));
    leave('Name', 'Harbour Gala 2027');
    leave('Description', 'Black tie');
    expect(sentChanges(socket).map((c) => c.data)).toEqual([
      { type: 'Gala' },
      { address: 'Quay 1' },
      { title: 'Harbour Gala 2027' },
      { description: 'Black tie' },
    ]);
  });

  it('refuses a zone the platform does not know with a message and sends nothing; a known one is saved by its own name', () => {
    const { socket } = open('cy');
    leave('Time Zone', 'Mars/Olympus');
    expect(screen.getByRole('alert').textContent).toBe('Enter a time-zone name such as Europe/Paris.');
    expect(field('Time Zone').getAttribute('aria-invalid')).toBe('true');
    expect(sentChanges(socket)).toEqual([]);

    leave('Time Zone', 'europe/paris');
    expect(screen.queryByRole('alert')).toBeNull();
    leave('Time Zone', '');
    expect(sentChanges(socket).map((c) => c.data)).toEqual([{ tz: 'Europe/Paris' }, { tz: null }]);
  });

  it('an emptied start sends nothing and shows the stored start again; a new one is saved', async () => {
    const { socket, st } = open('cy');
    const stored = field('Starts').value;
    fireEvent.change(field('Starts'), { target: { value: '' } });
    await waitFor(() => expect(field('Starts').value).toBe(stored));
    fireEvent.change(field('Ends'), { target: { value: '2026-08-01T18:30' } });
    expect(sentChanges(socket).map((c) => c.data)).toEqual([{ end: Date.UTC(2026, 7, 1, 18, 30) }]);
    expect(st.s!.meta.end).toBe(Date.UTC(2026, 7, 1, 18, 30));
  });

  it('the mode select asks the service and shows the stored mode until its change arrives', async () => {
    const { socket } = open('cy', { meta: { phaseOverride: 'day' } });
    const mode = screen.getByLabelText('Mode') as HTMLSelectElement;
    expect([...mode.options].map((o) => o.text)).toEqual([
      'Automatic (by date)',
      'Plan And Prepare',
      'Event Day',
      'After Event',
    ]);
    fireEvent.change(mode, { target: { value: '' } });
    expect(sentChanges(socket)).toEqual([
      { op: 'act', kind: 'meta', id: 'main', data: { name: 'phase', phase: null } },
    ]);
    await waitFor(() => expect(mode.value).toBe('day'));
  });
});

describe('the event notification policy', () => {
  it('shows the defaults for an event without a policy, and each change sends the whole policy', async () => {
    const { socket } = open('cy');
    const escalation = 'Overdue escalation: tell the activity owner after (minutes), then coordinators after (minutes)';
    const reminders = 'Default reminders (minutes before due)';
    expect([field(escalation).value, field(reminders).value]).toEqual(['60, 240', '1440, 120']);
    const audiences = ['Task Owner', 'Activity Owner', 'Coordinators (always for critical tasks)', 'Task Followers'];
    expect(audiences.map((label) => box(label).checked)).toEqual([true, true, false, true]);
    expect(box('Critical alerts may pass quiet hours').checked).toBe(true);

    leave(escalation, '30,,90');
    await settle();
    fireEvent.click(box('Coordinators (always for critical tasks)'));
    await settle();
    leave(reminders, '15, abc, -5, 2.5');
    const defaults = {
      escalateAfterMins: [60, 240],
      criticalBypassQuiet: true,
      completionNotify: ['owner', 'activityOwner', 'followers'],
      defaultReminders: [1440, 120],
    };
    expect(sentChanges(socket).map((c) => c.data)).toEqual([
      { policy: { ...defaults, escalateAfterMins: [30, 0, 90] } },
      {
        policy: {
          ...defaults,
          escalateAfterMins: [30, 0, 90],
          completionNotify: ['owner', 'activityOwner', 'followers', 'coordinator'],
        },
      },
      {
        policy: {
          ...defaults,
          escalateAfterMins: [30, 0, 90],
          completionNotify: ['owner', 'activityOwner', 'followers', 'coordinator'],
          defaultReminders: [15, 2.5],
        },
      },
    ]);
  });
});

describe('my notifications', () => {
  it('turning "Overdue" off stores the whole merged preferences on my member record and my account', () => {
    const rooms = { 'task:t1': { level: 'muted' } };
    const { socket } = open('mia', { member: [{ userId: 'mia', role: 'member', prefs: { rooms } as never }] });
    fireEvent.click(box('Overdue'));
    const prefs = {
      ...DEFAULT_NOTIFICATION_PREFS,
      tasks: { ...DEFAULT_NOTIFICATION_PREFS.tasks, overdue: false },
      rooms,
    };
    expect(sentChanges(socket)).toEqual([{ op: 'patch', kind: 'member', id: 'mia', data: { prefs } }]);
    expect(requests()).toEqual([['PATCH', '/api/me', { prefs }]]);
  });

  it('quiet hours show what is stored, and off then on gives the defaults again', async () => {
    const { socket } = open('mia', {
      member: [{ userId: 'mia', role: 'member', prefs: { quiet: { from: '23:00', to: '06:00' } } }],
    });
    expect([field('From').value, field('To').value]).toEqual(['23:00', '06:00']);
    fireEvent.click(box('Use quiet hours'));
    await settle();
    expect(screen.queryByLabelText('From')).toBeNull();
    fireEvent.click(box('Use quiet hours'));
    await settle();
    expect([field('From').value, field('To').value]).toEqual(['22:30', '07:00']);
    fireEvent.change(field('To'), { target: { value: '06:15' } });
    expect(sentChanges(socket).map((c) => (c.data!.prefs as { quiet: unknown }).quiet)).toEqual([
      null,
      { from: '22:30', to: '07:00' },
      { from: '22:30', to: '06:15' },
    ]);
  });

  it('a level select saves its one value', () => {
    const { socket } = open('mia');
    const select = screen.getByLabelText('Event Chat') as HTMLSelectElement;
    expect(select.value).toBe('mentions');
    fireEvent.change(select, { target: { value: 'muted' } });
    const saved = sentChanges(socket)[0]!.data!.prefs as typeof DEFAULT_NOTIFICATION_PREFS;
    expect(saved.messages).toEqual({ ...DEFAULT_NOTIFICATION_PREFS.messages, event: 'muted' });
  });

  it.each([
    ['ok', [['ok', 'Push notifications are on for this device.']], [['POST', '/api/push/test', {}]]],
    [
      'This device does not support push notifications.',
      [['info', 'This device does not support push notifications.']],
      [],
    ],
  ])('push for this device answering %j', async (answer, shown, sent) => {
    vi.mocked(enablePushNotifications).mockResolvedValue(answer);
    open('mia');
    fireEvent.click(screen.getByRole('button', { name: 'Turn On Push For This Device' }));
    await waitFor(() => expect(toasts()).toEqual(shown));
    expect(requests()).toEqual(sent);
  });
});

describe('the calendar link', () => {
  it('is not offered without a feed key', () => {
    open('mia');
    expect(screen.getByText(/Keep this link private\./)).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Copy' })).toBeNull();
    expect(screen.queryByRole('link', { name: 'Open In Calendar' })).toBeNull();
  });

  it('shows the private feed with its calendar link', () => {
    open('cy');
    expect(field('Calendar link').value).toBe(`${location.origin}/api/ics/ev1/ics-cy.ics`);
    expect(screen.getByRole('link', { name: 'Open In Calendar' }).getAttribute('href')).toBe(
      `${location.origin.replace(/^https?:/, 'webcal:')}/api/ics/ev1/ics-cy.ics`,
    );
  });

  it('says "copied" only once the clipboard took the link, and says so in red when it did not', async () => {
    let finish: (ok: boolean) => void = () => undefined;
    const writeText = vi.fn(() => new Promise<void>((ok, fail) => (finish = (done) => (done ? ok() : fail()))));
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
    open('cy');
    const copy = screen.getByRole('button', { name: 'Copy' });

    fireEvent.click(copy);
    await waitFor(() => expect(writeText).toHaveBeenCalledWith(`${location.origin}/api/ics/ev1/ics-cy.ics`));
    expect(toasts()).toEqual([]);
    await act(async () => finish(false));
    expect(toasts()).toEqual([['bad', 'The link could not be copied. Select it and copy it yourself.']]);

    fireEvent.click(copy);
    await waitFor(() => expect(writeText).toHaveBeenCalledTimes(2));
    await act(async () => finish(true));
    expect(toasts()[1]).toEqual(['ok', 'Calendar link copied.']);
  });
});

describe('display', () => {
  it('turns larger text and high contrast on and off on this device', () => {
    open('mia');
    fireEvent.click(box('Larger text'));
    fireEvent.click(box('High contrast'));
    expect([document.body.className, localStorage.getItem('qv.big'), localStorage.getItem('qv.hc')]).toEqual([
      'big hc',
      '1',
      '1',
    ]);
    fireEvent.click(box('Larger text'));
    expect([box('Larger text').checked, document.body.className, localStorage.getItem('qv.big')]).toEqual([
      false,
      'hc',
      '',
    ]);
  });
});

describe('reuse this plan', () => {
  it('duplicates the event at the new date with its length, then opens the copy', async () => {
    const { st } = open('cy');
    fetchMock.mockResolvedValue(new Response('{"id":"ev 2"}', { headers: { 'content-type': 'application/json' } }));
    const meta = st.s!.meta;
    expect(field('New event name').value).toBe('Harbour Gala (Copy)');
    fireEvent.click(screen.getByRole('button', { name: 'Duplicate Event' }));
    await waitFor(() => expect(location.hash).toBe('#/e/ev%202/'));
    const start = meta.start + 365 * 86_400_000;
    expect(requests()).toEqual([
      [
        'POST',
        '/api/events',
        {
          title: 'Harbour Gala (Copy)',
          start,
          end: start + (meta.end - meta.start),
          tz: 'UTC',
          fromEvent: 'ev1',
          copy: { budget: true, risks: true },
        },
      ],
    ]);
    expect(toasts()).toEqual([['ok', 'New event created.']]);
  });

  it('offers a name that a new event takes when the title is as long as an event name may be', () => {
    open('cy', { meta: { title: 'G'.repeat(200) } });
    expect(field('New event name').value).toBe(`${'G'.repeat(193)} (Copy)`);
  });

  it('a refused copy says why in red and stays on the page', async () => {
    open('cy');
    fetchMock.mockResolvedValue(
      new Response('{"error":"Only coordinators can copy this event."}', {
        status: 403,
        headers: { 'content-type': 'application/json' },
      }),
    );
    fireEvent.click(screen.getByRole('button', { name: 'Duplicate Event' }));
    await waitFor(() => expect(toasts()).toEqual([['bad', 'Only coordinators can copy this event.']]));
    expect(location.hash).toBe('#/e/ev1/settings');
  });

  it.each([
    [null, []],
    ['', []],
    ['Gala Plan', [['POST', '/api/events/ev1/template', { name: 'Gala Plan' }]]],
  ])('a template name of %j sends %j', async (answer, sent) => {
    const ask = vi.fn(() => answer);
    vi.stubGlobal('prompt', ask);
    open('cy');
    fireEvent.click(screen.getByRole('button', { name: 'Save As My Template' }));
    expect(ask).toHaveBeenCalledWith('Template name', 'Gala Plan');
    await waitFor(() => expect(requests()).toEqual(sent));
    if (sent.length) await waitFor(() => expect(toasts()).toEqual([['ok', 'Saved to My Templates.']]));
  });
});

describe('your data', () => {
  it('the export link carries the download key, never the session token', () => {
    openTestEvent(makeState({ member: people }), 'mia');
    setSessionToken('session-secret');
    setDownloadKey('dl-key');
    render(<SettingsPage />);
    const href = screen.getByRole('link', { name: 'Export Everything I Can See (JSON)' }).getAttribute('href');
    expect(href).toBe('/api/events/ev1/export?token=dl-key');
  });

  it.each([
    ['ada', ['Delete Event']],
    ['cy', ['Leave Event']],
    ['val', ['Leave Event']],
  ])('%s is offered %j', (me, offered) => {
    open(me);
    const buttons = screen.getAllByRole('button').map((b) => b.textContent);
    expect(buttons.filter((t) => t === 'Leave Event' || t === 'Delete Event')).toEqual(offered);
  });

  it('leaving goes home only after the service accepted it', async () => {
    vi.stubGlobal('confirm', () => true);
    const { socket } = open('mia');
    fireEvent.click(screen.getByRole('button', { name: 'Leave Event' }));
    expect(sentChanges(socket)).toEqual([{ op: 'del', kind: 'member', id: 'mia', data: undefined }]);
    await new Promise((done) => setTimeout(done, 10));
    expect(location.hash).toBe('#/e/ev1/settings');
    act(() => acknowledge(socket));
    await waitFor(() => expect(location.hash).toBe('#/'));
  });

  it('a refused leave stays on the page with the red toast', async () => {
    vi.stubGlobal('confirm', () => true);
    const { socket } = open('mia');
    fireEvent.click(screen.getByRole('button', { name: 'Leave Event' }));
    act(() => acknowledge(socket, { ok: false, error: 'The event needs an administrator.' }));
    await waitFor(() => expect(toasts()).toEqual([['bad', 'The event needs an administrator.']]));
    expect(location.hash).toBe('#/e/ev1/settings');
  });

  it('leaving is not offered while the connection is down, and returns with it', async () => {
    const { socket, st } = open('mia');
    act(() => socket.close(1006));
    const button = screen.getByRole('button', { name: 'Leave Event' }) as HTMLButtonElement;
    await waitFor(() => expect(button.disabled).toBe(true));
    expect(screen.getByText('Leaving needs a connection to the service.')).toBeTruthy();

    act(() => {
      window.dispatchEvent(new Event('online'));
    });
    const again = FakeSocket.latest();
    expect(again).not.toBe(socket);
    act(() => {
      again.open();
      again.receive({ t: 'snap', seq: 2, me: 'mia', online: ['mia'], feed: [], notifs: [], state: st.s });
    });
    await waitFor(() => expect(button.disabled).toBe(false));
    expect(screen.queryByText('Leaving needs a connection to the service.')).toBeNull();
  });

  it.each([
    ['Harbour Gala', true],
    ['harbour gala', false],
    [' Harbour Gala', false],
    [null, false],
  ])('answering the delete prompt with %j deletes: %s', async (answer, deletes) => {
    const ask = vi.fn(() => answer);
    vi.stubGlobal('prompt', ask);
    open('ada');
    fireEvent.click(screen.getByRole('button', { name: 'Delete Event' }));
    expect(ask).toHaveBeenCalledWith('Type the event name to delete it for everyone: Harbour Gala');
    if (deletes) await waitFor(() => expect(location.hash).toBe('#/'));
    else await new Promise((done) => setTimeout(done, 10));
    expect(requests()).toEqual(deletes ? [['DELETE', '/api/events/ev1', undefined]] : []);
  });
});
