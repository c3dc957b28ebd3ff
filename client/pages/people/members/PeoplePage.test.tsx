// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { toastList } from '../../../service';
import { makeState, T0 } from '../../../testing/state';
import type { StateParts } from '../../../testing/state';
import { openTestEvent, sentChanges, sentOps } from '../../../testing/store';
import { PeoplePage } from './PeoplePage';

const DAY = 86_400_000;
const people: StateParts['member'] = [
  { userId: 'ann', name: 'Ann', role: 'coordinator' },
  { userId: 'ada', name: 'Ada', role: 'admin' },
  { userId: 'bob', name: 'Bob', role: 'member', title: 'Florist', phone: '+1 555 0100', email: 'bob@example.com' },
  { userId: 'val', name: 'Val', role: 'vendor' },
  { userId: 'vic', name: 'Vic', role: 'viewer' },
  { userId: 'gus', name: 'Gus', role: 'guest' },
];

function open(me: string, parts: StateParts = {}) {
  return openTestEvent(makeState({ member: people, ...parts }), me);
}

const fetchMock = vi.fn();
beforeEach(() => {
  vi.useFakeTimers({ now: T0, toFake: ['Date'] });
  fetchMock.mockReset();
  fetchMock.mockResolvedValue(new Response('[]', { status: 200, headers: { 'content-type': 'application/json' } }));
  vi.stubGlobal('fetch', fetchMock);
});
afterEach(() => {
  cleanup();
  toastList.splice(0);
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const row = (name: string) => screen.getByText(name, { selector: 'b' }).closest('tr')!;
const buttonsOf = (name: string) =>
  within(row(name))
    .queryAllByRole('button')
    .map((b) => b.textContent);
const roleOptions = (name: string) =>
  [...within(row(name)).getByRole('combobox').querySelectorAll('option')].map((o) => o.textContent);
const toasts = () => toastList.map((t) => [t.kind, t.text]);

describe('people table', () => {
  it('lists everyone, administrators first, with presence, title, contact and open-task link', () => {
    open('ann', { task: [{ id: 't1', ownerId: 'bob', status: 'in_progress' }] });
    render(<PeoplePage />);
    const names = [...document.querySelectorAll('tbody tr b')].map((b) => b.textContent);
    expect(names).toEqual(['Ada', 'Ann', 'Bob', 'Gus', 'Val', 'Vic']);
    expect(within(row('Ann')).getByRole('img').getAttribute('aria-label')).toBe('online');
    expect(within(row('Bob')).getByRole('img').getAttribute('aria-label')).toBe('offline');
    expect(within(row('Bob')).getByText('Florist')).toBeTruthy();
    expect(within(row('Bob')).getByText('+1 555 0100').getAttribute('href')).toBe('tel:+1%20555%200100');
    expect(within(row('Bob')).getByText('1').getAttribute('href')).toBe('#/e/ev1/tasks?f=open&who=bob');
    expect(within(row('Bob')).getByText('Message').getAttribute('href')).toBe('#/e/ev1/chat/dm%3Aann%3Abob');
  });

  it('gives a lead no role list, Title or Remove on their own row, but Hand Over when they own open work', () => {
    open('ann', { task: [{ id: 't1', ownerId: 'ann' }] });
    render(<PeoplePage />);
    expect(within(row('Ann')).queryByRole('combobox')).toBeNull();
    expect(buttonsOf('Ann')).toEqual(['Hand Over']);
    expect(within(row('Ann')).queryByText('Message')).toBeNull();
    expect(buttonsOf('Bob')).toEqual(['Title', 'Remove']);
  });

  it("offers Administrator to a coordinator only on an administrator's row, and to an administrator everywhere", () => {
    open('ann');
    render(<PeoplePage />);
    expect(roleOptions('Bob')).not.toContain('Administrator');
    expect(roleOptions('Ada')).toEqual(['Administrator', 'Coordinator', 'Team Member', 'Vendor', 'Guest', 'Viewer']);
    expect((within(row('Ada')).getByRole('combobox') as HTMLSelectElement).value).toBe('admin');
    cleanup();
    open('ada');
    render(<PeoplePage />);
    for (const name of ['Ann', 'Bob', 'Gus']) expect(roleOptions(name)).toContain('Administrator');
  });

  it('shows a member roles and counts as text, with only the Message links', () => {
    open('bob', { task: [{ id: 't1', ownerId: 'val' }] });
    render(<PeoplePage />);
    expect(screen.queryAllByRole('combobox')).toEqual([]);
    expect(within(row('Val')).getByText('Vendor')).toBeTruthy();
    expect(screen.queryByText('+ Invite People')).toBeNull();
    expect(screen.queryByText('Hand Over')).toBeNull();
    expect(screen.queryByText('Open Invitations')).toBeNull();
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('sends a role change at once, a title from the prompt (empty clears it, cancel sends nothing) and a confirmed removal', () => {
    const { socket } = open('ann');
    render(<PeoplePage />);
    fireEvent.change(within(row('Bob')).getByRole('combobox'), { target: { value: 'coordinator' } });

    const ask = vi.fn().mockReturnValueOnce(null).mockReturnValueOnce('').mockReturnValueOnce('Sister');
    vi.stubGlobal('prompt', ask);
    for (let i = 0; i < 3; i++) fireEvent.click(within(row('Bob')).getByText('Title'));
    expect(ask).toHaveBeenCalledWith('Title for Bob (e.g. "Bride\'s sister", "Caterer")', 'Florist');

    vi.stubGlobal('confirm', vi.fn().mockReturnValueOnce(false).mockReturnValueOnce(true));
    fireEvent.click(within(row('Val')).getByText('Remove'));
    fireEvent.click(within(row('Val')).getByText('Remove'));
    expect(confirm).toHaveBeenCalledWith('Remove Val from this event?');

    expect(sentChanges(socket)).toEqual([
      { op: 'patch', kind: 'member', id: 'bob', data: { role: 'coordinator' } },
      { op: 'patch', kind: 'member', id: 'bob', data: { title: '' } },
      { op: 'patch', kind: 'member', id: 'bob', data: { title: 'Sister' } },
      { op: 'del', kind: 'member', id: 'val', data: undefined },
    ]);
  });
});

describe('workload card', () => {
  it('shows only load and away findings, and is absent when there are none', () => {
    const away = { from: T0 + DAY, to: T0 + 3 * DAY };
    open('ann', {
      member: people!.map((m) => (m.userId === 'bob' ? { ...m, away } : m)),
      task: [
        { id: 't1', ownerId: 'bob', due: T0 + 2 * DAY },
        // Unowned and due this week: a plan finding of another kind, not shown here.
        { id: 't2', due: T0 + 2 * DAY },
      ],
    });
    render(<PeoplePage />);
    const card = screen.getByRole('heading', { name: 'Workload' }).parentElement!;
    const lines = [...card.querySelectorAll('div')].map((d) => d.textContent);
    expect(lines).toHaveLength(1);
    expect(lines[0]).toMatch(
      /^🟡 Bob is away while 1 of their tasks are due\. Away .+ Use Hand Over to pass them on\.$/,
    );
    cleanup();
    open('ann', { task: [{ id: 't2', due: T0 + 2 * DAY }] });
    render(<PeoplePage />);
    expect(screen.queryByRole('heading', { name: 'Workload' })).toBeNull();
  });
});

describe('away dates', () => {
  it('an ended period shows no chip, yet the dialog starts from it and offers Clear', () => {
    const ended = { from: T0 - 3 * DAY, to: T0 - DAY };
    const { socket } = open('bob', {
      member: people!.map((m) => (m.userId === 'bob' ? { ...m, away: ended } : m)),
    });
    render(<PeoplePage />);
    expect(within(row('Bob')).queryByText(/^Away/)).toBeNull();
    fireEvent.click(screen.getByText('My Away Dates'));
    const dialog = screen.getByRole('dialog', { name: 'Away Dates' });
    expect((within(dialog).getByLabelText('From') as HTMLInputElement).value).toBe('2026-05-29T12:00');
    expect((within(dialog).getByLabelText('To') as HTMLInputElement).value).toBe('2026-05-31T12:00');
    fireEvent.click(within(dialog).getByText('Clear'));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(sentChanges(socket)).toEqual([{ op: 'patch', kind: 'member', id: 'bob', data: { away: null } }]);
  });

  it('without a stored period starts from now for three days, saves what was edited and shows the chip', async () => {
    const { socket } = open('bob');
    render(<PeoplePage />);
    fireEvent.click(screen.getByText('My Away Dates'));
    const dialog = screen.getByRole('dialog', { name: 'Away Dates' });
    expect(within(dialog).queryByText('Clear')).toBeNull();
    expect((within(dialog).getByLabelText('To') as HTMLInputElement).value).toBe('2026-06-04T12:00');
    fireEvent.change(within(dialog).getByLabelText('To'), { target: { value: '2026-06-10T09:30' } });
    fireEvent.click(within(dialog).getByText('Save'));
    const away = { from: T0, to: Date.UTC(2026, 5, 10, 9, 30) };
    expect(sentChanges(socket)).toEqual([{ op: 'patch', kind: 'member', id: 'bob', data: { away } }]);
    await waitFor(() => expect(within(row('Bob')).getByText(/^Away/).textContent).toBe('Away Jun 1–Jun 10'));
  });
});

describe('hand-over', () => {
  const work: StateParts['task'] = [
    { id: 't1', ownerId: 'bob' },
    { id: 't2', ownerId: 'bob', status: 'completed' },
  ];

  it('offers only people who can take work (no vendors, viewers or guests), the first by name chosen at once', () => {
    const { socket } = open('ann', { task: work });
    render(<PeoplePage />);
    fireEvent.click(within(row('Bob')).getByText('Hand Over'));
    const dialog = screen.getByRole('dialog', { name: "Hand Over Bob's Work" });
    const takers = [...within(dialog).getByLabelText('Who takes over?').querySelectorAll('option')];
    expect(takers.map((o) => o.textContent)).toEqual(['Ada', 'Ann']);
    expect(within(dialog).getByRole('list', { name: 'Work that moves' }).textContent).toBe('t1 owner');
    fireEvent.click(within(dialog).getByText('Hand Over'));
    expect(sentChanges(socket)).toEqual([
      { op: 'act', kind: 'meta', id: 'bob', data: { name: 'handover', to: 'ada' } },
    ]);
  });

  it("shows the service's count when it answers and closes; a refusal keeps the form open without a success text", async () => {
    const { socket } = open('ann', { task: work });
    render(<PeoplePage />);
    fireEvent.click(within(row('Bob')).getByText('Hand Over'));
    const dialog = screen.getByRole('dialog');
    fireEvent.change(within(dialog).getByLabelText('Who takes over?'), { target: { value: 'ann' } });
    fireEvent.click(within(dialog).getByText('Hand Over'));
    const [first] = sentOps(socket);
    expect(first.data).toEqual({ name: 'handover', to: 'ann' });
    act(() =>
      socket.receive({ t: 'ack', results: [{ cid: first.cid, ok: false, error: 'Pick a team member to take over.' }] }),
    );
    await waitFor(() => expect(toasts()).toContainEqual(['bad', 'Pick a team member to take over.']));
    expect(screen.getByRole('dialog')).toBeTruthy();

    fireEvent.click(within(screen.getByRole('dialog')).getByText('Hand Over'));
    const second = sentOps(socket).at(-1)!;
    act(() => socket.receive({ t: 'ack', results: [{ cid: second.cid, ok: true, moved: 1 }] }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(toasts()).toContainEqual(['ok', 'Moved 1 task(s).']);
  });

  it('offline, says the hand-over waits for the connection instead of reporting tasks moved', async () => {
    const { socket } = open('ann', { task: work });
    render(<PeoplePage />);
    act(() => socket.close(1006));
    fireEvent.click(within(row('Bob')).getByText('Hand Over'));
    fireEvent.click(within(screen.getByRole('dialog')).getByText('Hand Over'));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(toasts()).toEqual([['info', 'The hand-over is sent when the connection returns.']]);
  });

  it('is not offered for a person whose tasks are all done', () => {
    open('ann', { task: [{ id: 't2', ownerId: 'bob', status: 'completed' }] });
    render(<PeoplePage />);
    expect(within(row('Bob')).queryByText('Hand Over')).toBeNull();
  });
});
