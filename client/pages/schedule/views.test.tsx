// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { toastList } from '../../service';
import { DelayDialog } from './DelayDialog';
import { RunSheet } from './RunSheet';
import { ScheduleItemEditor } from './ScheduleItemEditor';
import { SchedulePage } from './SchedulePage';
import { makeState } from '../../testing/state';
import { routeProps } from '../../testing/routeProps';
import { acknowledge, openTestEvent, sentChanges } from '../../testing/store';
import { stubViewWatch } from '../../testing/scrolling';
import { RunRow } from '../../frame';
// The frame's page table loads every page area; these views need none of them.
vi.mock('../../frame/pages', () => ({ pageFor: () => undefined, allRootRoutes: () => ({}) }));

const HOUR = 3_600_000;
const NOW = Date.UTC(2027, 5, 12, 10);
const people = [
  { userId: 'lead', name: 'Lea Lead', role: 'coordinator' as const },
  { userId: 'owner', name: 'Olu Owner', role: 'member' as const },
  { userId: 'other', name: 'Oda Other', role: 'member' as const },
];
const item = {
  id: 'sc1',
  title: 'Ceremony',
  start: NOW + HOUR,
  end: NOW + 2 * HOUR,
  kind: 'run' as const,
  status: 'planned' as const,
  ownerId: 'owner',
};

beforeEach(() => {
  vi.useFakeTimers({ now: NOW, toFake: ['Date'] });
  location.hash = '#/e/ev1/schedule';
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  toastList.splice(0);
});

const buttons = () => screen.queryAllByRole('button').map((b) => b.textContent);

describe('who starts and finishes an item, on the run sheet and in the command centre', () => {
  test.each([
    ['lead', ['Start', 'Delay…', 'Edit'], ['Start', 'Delay']],
    ['owner', ['Start'], ['Start']],
    ['other', [], []],
  ])('%s', (me, runSheet, commandCentre) => {
    const { st } = openTestEvent(makeState({ member: people, schedule: [item] }), me);
    render(<RunSheet list={[st.s!.schedule.sc1!]} onEdit={() => {}} onDelay={() => {}} />);
    expect(buttons()).toEqual(runSheet);
    cleanup();
    const { container } = render(<RunRow item={st.s!.schedule.sc1!} />);
    expect([...container.querySelectorAll('button, a')].map((b) => b.textContent)).toEqual(commandCentre);
  });

  test('Start makes the item live; a live item offers Mark Done', () => {
    const { st, socket } = openTestEvent(
      makeState({ member: people, schedule: [item, { ...item, id: 'sc2', status: 'live' }] }),
      'owner',
    );
    render(<RunSheet list={Object.values(st.s!.schedule)} onEdit={() => {}} onDelay={() => {}} />);
    fireEvent.click(screen.getByRole('button', { name: 'Start' }));
    fireEvent.click(screen.getByRole('button', { name: 'Mark Done' }));
    expect(sentChanges(socket)).toEqual([
      { op: 'patch', kind: 'schedule', id: 'sc1', data: { status: 'live' } },
      { op: 'patch', kind: 'schedule', id: 'sc2', data: { status: 'done' } },
    ]);
  });
});

describe('a long run sheet', () => {
  test('draws its first rows at once, more as the reader scrolls, and every row to print', () => {
    const view = stubViewWatch();
    const schedule = Array.from({ length: 80 }, (_, i) => ({ ...item, id: `sc${i}`, start: NOW + i * 60_000 }));
    const { st } = openTestEvent(makeState({ member: people, schedule }), 'lead');
    render(<RunSheet list={Object.values(st.s!.schedule)} onEdit={() => {}} onDelay={() => {}} />);
    const drawn = () => document.querySelectorAll('.run').length;
    const first = drawn();
    expect(first).toBeGreaterThan(0);
    expect(first).toBeLessThan(40);
    view.nearEnd();
    expect(drawn()).toBeGreaterThan(first);
    act(() => void fireEvent(window, new Event('beforeprint')));
    expect(drawn()).toBe(80);
    expect(document.querySelector('.now-line')).toBeTruthy();
  });
});

describe('item editor', () => {
  test('saves only the changed and cleared fields, not the status or delay it opened with', () => {
    const opened = { ...item, delayMins: 0, after: 'sc0', ver: 4 };
    const { socket } = openTestEvent(makeState({ member: people, schedule: [opened] }), 'lead');
    render(<ScheduleItemEditor item={opened} onClose={() => {}} />);
    fireEvent.input(screen.getByLabelText('Title'), { target: { value: 'Ceremony and vows' } });
    fireEvent.change(screen.getByLabelText('End'), { target: { value: '' } });
    fireEvent.change(screen.getByLabelText('Runs After (moves with it)'), { target: { value: '' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(sentChanges(socket)).toEqual([
      { op: 'patch', kind: 'schedule', id: 'sc1', data: { title: 'Ceremony and vows', end: null, after: null } },
    ]);
  });

  test('an emptied start keeps the earlier start; a new item is put with the event start', () => {
    const { socket } = openTestEvent(makeState({ member: people, meta: { start: NOW } }), 'lead');
    render(<ScheduleItemEditor item={{ title: '', start: NOW, status: 'planned', kind: 'run' }} onClose={() => {}} />);
    expect(screen.getByRole('button', { name: 'Save' })).toHaveProperty('disabled', true);
    fireEvent.input(screen.getByLabelText('Title'), { target: { value: 'Doors open' } });
    fireEvent.change(screen.getByLabelText('Start'), { target: { value: '' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    const [put] = sentChanges(socket);
    expect(put).toEqual({
      op: 'put',
      kind: 'schedule',
      id: put!.id,
      data: { title: 'Doors open', start: NOW, status: 'planned', kind: 'run', id: put!.id },
    });
  });
});

describe('delay dialog', () => {
  const chain = [
    item,
    { ...item, id: 'sc2', title: 'Photos', start: NOW + 2 * HOUR, after: 'sc1' },
    { ...item, id: 'sc3', title: 'Dinner', start: NOW + 3 * HOUR, after: 'sc2' },
    { ...item, id: 'sc4', title: 'Toasts', start: NOW + 3 * HOUR, after: 'sc1' },
  ];

  test('opens at +15 with the preview of every chained item; applies once and toasts the service count', async () => {
    const { socket } = openTestEvent(makeState({ member: people, schedule: chain }), 'lead');
    const onClose = vi.fn();
    render(<DelayDialog id="sc1" onClose={onClose} />);
    expect(screen.getByRole('button', { name: '+15 min' }).className).toBe('tab on');
    expect(screen.getByText('4 items will move')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: '-15 min' }));
    expect(screen.getByText('10:45 AM')).toBeTruthy();
    const apply = screen.getByRole('button', { name: 'Apply And Notify' });
    fireEvent.click(apply);
    fireEvent.click(apply);
    acknowledge(socket, { ok: true, moved: 4 });
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(sentChanges(socket)).toEqual([{ op: 'act', kind: 'meta', id: 'sc1', data: { name: 'ripple', mins: -15 } }]);
    expect(toastList.map((t) => [t.text, t.kind])).toEqual([['Moved 4 item(s).', 'ok']]);
  });

  test('the number field named "Minutes" sets the delay that is previewed and sent', async () => {
    const { socket } = openTestEvent(makeState({ member: people, schedule: chain }), 'lead');
    const onClose = vi.fn();
    render(<DelayDialog id="sc1" onClose={onClose} />);
    fireEvent.input(screen.getByRole('spinbutton', { name: 'Minutes' }), { target: { value: '25' } });
    expect(screen.getByRole('button', { name: '+15 min' }).className).toBe('tab');
    expect(screen.getAllByText('11:25 AM')).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: 'Apply And Notify' }));
    acknowledge(socket, { ok: true, moved: 4 });
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(sentChanges(socket)).toEqual([{ op: 'act', kind: 'meta', id: 'sc1', data: { name: 'ripple', mins: 25 } }]);
  });

  test("a refusal adds no toast to the store's own and still closes", async () => {
    const { socket } = openTestEvent(makeState({ member: people, schedule: chain }), 'lead');
    const onClose = vi.fn();
    render(<DelayDialog id="sc1" onClose={onClose} />);
    fireEvent.click(screen.getByRole('button', { name: 'Apply And Notify' }));
    acknowledge(socket, { ok: false, error: 'Only coordinators can do this.' });
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(toastList.map((t) => [t.text, t.kind])).toEqual([['Only coordinators can do this.', 'bad']]);
  });
});

describe('schedule page', () => {
  test('a month entry opens the agenda, also when the address already names the agenda', () => {
    location.hash = '#/e/ev1/schedule?v=month';
    openTestEvent(
      makeState({ member: people, schedule: [item, { ...item, id: 'sc2', title: 'Dinner' }], meta: { start: NOW } }),
      'lead',
    );
    render(<SchedulePage {...routeProps(location.hash)} />);
    const tab = (name: string) => screen.getByRole('button', { name }).className;
    expect(tab('Month')).toBe('tab on');
    location.hash = '#/e/ev1/schedule?v=agenda';
    fireEvent.click(screen.getAllByText(/Ceremony/)[0]);
    expect(tab('Agenda')).toBe('tab on');
    fireEvent.click(screen.getByRole('button', { name: 'Month' }));
    fireEvent.click(screen.getAllByText(/Dinner/)[0]);
    expect(tab('Agenda')).toBe('tab on');
  });

  test('the address naming another view while the page is open switches to it', () => {
    openTestEvent(makeState({ member: people, schedule: [item], meta: { start: NOW } }), 'lead');
    const { rerender } = render(<SchedulePage {...routeProps('#/e/ev1/schedule')} />);
    const tab = (name: string) => screen.getByRole('button', { name }).className;
    expect(tab('Event-Day Run Sheet')).toBe('tab on');
    rerender(<SchedulePage {...routeProps('#/e/ev1/schedule?v=month')} />);
    expect(tab('Month')).toBe('tab on');
  });

  test('a delay link opens the dialog; closing it leaves the address without the query', () => {
    location.hash = '#/e/ev1/schedule?delay=sc1';
    openTestEvent(makeState({ member: people, schedule: [item], meta: { start: NOW } }), 'lead');
    render(<SchedulePage {...routeProps(location.hash)} />);
    expect(screen.getByRole('dialog', { name: 'Delay "Ceremony"' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(location.hash).toBe('#/e/ev1/schedule');
  });

  test('the sheet renders again by itself: a planned item turns late without any change to the event', () => {
    vi.useFakeTimers({ now: NOW, toFake: ['Date', 'setInterval', 'clearInterval'] });
    openTestEvent(
      makeState({ member: people, schedule: [{ ...item, start: NOW - 4 * 60_000 }], meta: { start: NOW } }),
      'lead',
    );
    render(<SchedulePage {...routeProps(location.hash)} />);
    expect(screen.getByText('Planned')).toBeTruthy();
    act(() => void vi.advanceTimersByTime(2 * 60_000));
    expect(screen.getByText('⏰ Late')).toBeTruthy();
  });

  test('a delay link naming no item opens nothing', () => {
    location.hash = '#/e/ev1/schedule?delay=missing';
    openTestEvent(makeState({ member: people, schedule: [item], meta: { start: NOW } }), 'lead');
    render(<SchedulePage {...routeProps(location.hash)} />);
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
