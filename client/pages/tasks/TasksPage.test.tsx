// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import type { TaskRecord } from '../../model';
import { TasksPage } from './TasksPage';
import { routeProps } from '../../testing/routeProps';
import { acknowledge, openTestEvent, sentOps } from '../../testing/store';
import { makeState } from '../../testing/state';
import { drawChange } from '../../testing/draws';

// Each row the list draws, by task id.
const rowDraws: string[] = [];
vi.mock('../../frame', async (original) => {
  const actual = await original<typeof import('../../frame')>();
  const TaskRow = (props: { t: TaskRecord; extra?: string }) => {
    rowDraws.push(props.t.id);
    return <actual.TaskRow {...props} />;
  };
  return { ...actual, TaskRow };
});

const member = (userId: string, role: 'admin' | 'member' | 'viewer') => ({ id: userId, userId, role, name: userId });

function seed(role: 'admin' | 'member' | 'viewer' = 'admin') {
  const state = makeState({
    task: [
      { id: 'ta1', title: 'Book band', status: 'not_started' },
      { id: 'ta2', title: 'Book venue', status: 'in_progress' },
      { id: 'ta3', title: 'Order cake', status: 'completed' },
    ],
    member: [member('u1', role), member('u2', 'member')],
  });
  return openTestEvent(state, 'u1');
}

afterEach(() => {
  cleanup();
  location.hash = '';
});

const rows = () => [...document.querySelectorAll('.list .item .t')].map((el) => el.textContent);

describe('task page', () => {
  it('keeps the search and filters while a task opens and closes in the drawer', async () => {
    seed();
    const { rerender } = render(<TasksPage {...routeProps('#/e/ev1/tasks?f=open')} />);
    expect(rows()).toEqual(['Book band', 'Book venue']);
    fireEvent.input(screen.getByLabelText('Search tasks'), { target: { value: 'band' } });
    expect(rows()).toEqual(['Book band']);

    rerender(<TasksPage {...routeProps('#/e/ev1/task/ta1')} />);
    expect(screen.getByRole('dialog', { name: 'Book band' })).toBeTruthy();
    rerender(<TasksPage {...routeProps('#/e/ev1/tasks')} />);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect((screen.getByLabelText('Search tasks') as HTMLInputElement).value).toBe('band');
    expect(rows()).toEqual(['Book band']);
  });

  it('shows a selection from the link in place of the filter bar', async () => {
    seed();
    render(<TasksPage {...routeProps('#/e/ev1/tasks?ids=ta3,ta1')} />);
    expect(screen.getByText('Showing 2 selected tasks')).toBeTruthy();
    expect(screen.queryByLabelText('Search tasks')).toBeNull();
    expect(rows()).toEqual(['Book band', 'Order cake']);
  });

  it('opens the drawer from the approvals route too', () => {
    seed();
    render(<TasksPage {...routeProps('#/e/ev1/approvals/ta2')} />);
    expect(screen.getByRole('dialog', { name: 'Book venue' })).toBeTruthy();
  });

  it('says when the routed task does not exist', () => {
    seed();
    render(<TasksPage {...routeProps('#/e/ev1/task/nope')} />);
    expect(screen.getByRole('dialog', { name: 'Task Not Found' })).toBeTruthy();
  });

  it('creates one task however often Create is pressed while the answer is pending', async () => {
    const { socket } = seed();
    render(<TasksPage {...routeProps('#/e/ev1/tasks')} />);
    fireEvent.click(screen.getByText('+ Task'));
    fireEvent.input(screen.getByPlaceholderText('e.g. Book photographer'), { target: { value: 'Book photographer' } });
    fireEvent.click(screen.getByText('Add All'));
    const create = screen.getByText('Create');
    fireEvent.click(create);
    fireEvent.click(create);
    fireEvent.keyDown(screen.getByPlaceholderText('e.g. Book photographer'), { key: 'Enter' });
    const puts = sentOps(socket).filter((op) => op.op === 'put' && op.kind === 'task');
    expect(new Set(puts.map((op) => op.cid)).size).toBe(1);
    expect((puts[0]!.data!.checklist as unknown[]).length).toBe(10);

    // The dialog waits for the service, then opens the new task.
    expect(screen.getByRole('dialog', { name: 'New Task' })).toBeTruthy();
    socket.receive({ t: 'ack', results: [{ cid: puts[0]!.cid, ok: true, id: puts[0]!.id }] });
    await waitFor(() => expect(location.hash).toBe(`#/e/ev1/task/${puts[0]!.id}`));
  });

  it('keeps rows current when only the owner or the activity they show changes', async () => {
    const state = makeState({
      task: [{ id: 'ta1', title: 'Book band', ownerId: 'u2', activityId: 'a1' }],
      member: [member('u1', 'admin'), member('u2', 'member')],
      activity: [{ id: 'a1', title: 'Music', icon: '🎵' }],
    });
    const { socket } = openTestEvent(state, 'u1');
    render(<TasksPage {...routeProps('#/e/ev1/tasks')} />);
    const meta = () => document.querySelector('.list .item .m')!.textContent;
    expect(meta()).toContain('🎵 Music');
    socket.receive({
      t: 'delta',
      seq: 2,
      changes: [
        { kind: 'member', id: 'u2', data: { id: 'u2', userId: 'u2', role: 'member', name: 'Bo Renamed' } },
        { kind: 'activity', id: 'a1', data: { id: 'a1', title: 'Live Music', icon: '🎵' } },
      ],
    });
    await waitFor(() => expect(meta()).toContain('🎵 Live Music'));
    expect(meta()).toContain('👤 Bo Renamed');
  });

  it('a change draws the rows whose task or progress it changed; what every row shows draws them all', async () => {
    const state = makeState({
      task: [
        { id: 'ta1', title: 'Book band', status: 'not_started', activityId: 'a1' },
        { id: 'ta2', title: 'Plan menu', status: 'not_started', activityId: 'a1' },
        { id: 'ta3', title: 'Order cake', status: 'not_started' },
        { id: 'ts1', title: 'Taste wine', status: 'not_started', parentId: 'ta2' },
      ],
      member: [member('u1', 'admin')],
      activity: [{ id: 'a1', title: 'Music', icon: '🎵' }],
    });
    const { st, socket } = openTestEvent(state, 'u1');
    render(<TasksPage {...routeProps('#/e/ev1/tasks')} />);
    const task = (id: string, fields: object) => ({ kind: 'task', id, data: { ...st.s!.task[id], ...fields } });
    const drawsOf = async (step: () => void) => {
      rowDraws.length = 0;
      await drawChange(step);
      return [...rowDraws].sort();
    };
    const rowText = (title: string) =>
      [...document.querySelectorAll('.list .item')].find((row) => row.textContent!.includes(title))!.textContent;

    expect(await drawsOf(() => void st.patch('task', 'ta1', { status: 'in_progress' }))).toEqual(['ta1']);
    expect(await drawsOf(() => acknowledge(socket))).toEqual([]);
    const confirmed = task('ta1', { ver: 2, upd: 5, history: [{ s: 'in_progress', at: 5, by: 'u1' }] });
    expect(await drawsOf(() => socket.receive({ t: 'delta', seq: 2, changes: [confirmed] }))).toEqual([]);
    expect(await drawsOf(() => socket.receive({ t: 'presence', online: ['u1', 'u2'] }))).toEqual([]);
    // Another person finishes the only subtask: its parent's progress changes, no other row.
    const [before] = rowText('Plan menu')!.match(/\d+%/)!;
    const subtaskDone = task('ts1', { status: 'completed' });
    expect(await drawsOf(() => socket.receive({ t: 'delta', seq: 3, changes: [subtaskDone] }))).toEqual(['ta2']);
    expect(rowText('Plan menu')!.match(/\d+%/)![0]).not.toBe(before);
    const renamed = { kind: 'activity', id: 'a1', data: { id: 'a1', title: 'Live Music', icon: '🎵' } };
    expect(await drawsOf(() => socket.receive({ t: 'delta', seq: 4, changes: [renamed] }))).toEqual([
      'ta1',
      'ta2',
      'ta3',
    ]);
    expect(rowText('Book band')).toContain('🎵 Live Music');
    expect(document.querySelector('.list .item .st')!.className).toBe('st in_progress');
  });

  it("the link's message is the one the task chat brings forward", () => {
    const message = (id: string) => ({ id, room: 'task:ta1', text: id, ts: 1000, by: 'u2' });
    const state = makeState({
      task: [{ id: 'ta1', title: 'Book band' }],
      member: [member('u1', 'admin'), member('u2', 'member')],
      message: [message('me1'), message('me2')],
    });
    openTestEvent(state, 'u1');
    render(<TasksPage {...routeProps('#/e/ev1/task/ta1?m=me1')} />);
    fireEvent.click(screen.getByRole('tab', { name: 'Task Chat' }));
    const outlined = (id: string) => (document.getElementById(`m-${id}`) as HTMLElement).style.outline !== '';
    expect([outlined('me1'), outlined('me2')]).toEqual([true, false]);
  });

  it("the drawer shows the service's stamps of my change, though the list does not draw again for them", async () => {
    const { socket } = seed();
    render(<TasksPage {...routeProps('#/e/ev1/task/ta1')} />);
    fireEvent.click(screen.getByText('▶ Start'));
    fireEvent.click(screen.getByRole('tab', { name: 'History' }));
    await waitFor(() => expect(screen.getAllByText('In Progress').length).toBeGreaterThan(0));
    expect(screen.queryByText(/Actual start/)).toBeNull();
    const sent = sentOps(socket)[0]!;
    socket.receive({ t: 'ack', results: [{ cid: sent.cid, ok: true }] });
    const confirmed = { id: 'ta1', title: 'Book band', status: 'in_progress', ver: 2, upd: 1000, actualStart: 1000 };
    socket.receive({ t: 'delta', seq: 2, changes: [{ kind: 'task', id: 'ta1', data: confirmed }] });
    await waitFor(() => expect(screen.getByText(/Last changed .* · Actual start/)).toBeTruthy());
  });

  it('shows a viewer no status buttons and no team member controls', () => {
    seed('viewer');
    render(<TasksPage {...routeProps('#/e/ev1/task/ta1')} />);
    expect(screen.queryByText('▶ Start')).toBeNull();
    expect(screen.queryByText('+ Task')).toBeNull();
    expect(screen.getByRole('heading', { name: 'Book band' })).toBeTruthy();
  });
});
