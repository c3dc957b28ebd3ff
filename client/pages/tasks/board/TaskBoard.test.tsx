// @vitest-environment happy-dom
import { cleanup, render } from '@testing-library/preact';
import type { FunctionComponent } from 'preact';
import { afterEach, expect, test, vi } from 'vitest';
import { makeState } from '../../../testing/state';
import { acknowledge, openTestEvent } from '../../../testing/store';
import { routeProps } from '../../../testing/routeProps';
import { TasksPage } from '../TasksPage';
import { drawChange } from '../../../testing/draws';

// Every view made with `memo` counts its drawings by name (skipped ones are not drawings).
const draws = vi.hoisted(() => new Map<string, number>());
vi.mock('../../../frame', async (original) => {
  const actual = await original<typeof import('../../../frame')>();
  const memo = <P extends object>(view: FunctionComponent<P>, same?: (a: P, b: P) => boolean) =>
    actual.memo((props: P) => {
      draws.set(view.name, (draws.get(view.name) ?? 0) + 1);
      return view(props);
    }, same);
  return { ...actual, memo };
});

afterEach(() => {
  cleanup();
  draws.clear();
});

function openBoard() {
  const { st, socket } = openTestEvent(
    makeState({
      member: [
        { userId: 'u1', role: 'admin', name: 'Ada' },
        { userId: 'u2', role: 'member', name: 'Bo' },
      ],
      activity: [{ id: 'acA', title: 'Catering' }],
      task: [
        { id: 'ta1', title: 'Book band', status: 'not_started' },
        { id: 'ta2', title: 'Hire van', status: 'not_started', deps: ['ta3'] },
        { id: 'ta3', title: 'Buy fuel', status: 'in_progress' },
        {
          id: 'ta4',
          title: 'Plan menu',
          status: 'pending',
          activityId: 'acA',
          checklist: [
            { id: 'c1', text: 'Starters', done: true },
            { id: 'c2', text: 'Mains' },
          ],
        },
        { id: 'ta5', title: 'Taste cake', status: 'pending', parentId: 'ta4' },
        { id: 'ta6', title: 'Print signs', status: 'blocked', ownerId: 'u2' },
      ],
    }),
    'u1',
  );
  localStorage.setItem('qv.tview', 'board');
  const { container } = render(<TasksPage {...routeProps('#/e/ev1/tasks')} />);
  /** Runs the steps [name, step, columns drawn, cards drawn] and compares what each drew with the table. */
  const drawsOf = async (steps: Array<[string, () => void, number, number]>) => {
    const seen = [];
    for (const [name, step] of steps) {
      draws.clear();
      await drawChange(step);
      seen.push([name, draws.get('ColumnCards') ?? 0, draws.get('TaskCard') ?? 0]);
    }
    expect(seen).toEqual(steps.map(([name, , columns, cards]) => [name, columns, cards]));
  };
  /** Each column's cards as their title, then the line under it and the chips and progress, by column name. */
  const shown = () =>
    Object.fromEntries(
      [...container.querySelectorAll('.colb')].map((column) => [
        column.getAttribute('aria-label'),
        [...column.querySelectorAll('.tcard')].map((card) =>
          [
            card.querySelector('b')!.textContent,
            card.querySelector('.small')!.textContent,
            ...[...card.querySelectorAll('.chip')].map((chip) => chip.textContent),
            (card.querySelector('.bar .i') as HTMLElement | null)?.style.width,
          ].join(' | '),
        ),
      ]),
    );
  return { st, socket, drawsOf, shown };
}

const stamped = (record: Record<string, unknown>, ver: number) => ({
  kind: 'task',
  id: record.id,
  data: { ...record, ver, upd: ver, history: [{ s: record.status, at: ver, by: 'u2' }] },
});

test('a card moving draws the two columns it leaves and enters; what a card shows draws its column and it', async () => {
  const { st, socket, drawsOf, shown } = openBoard();
  const task = (id: string) => st.s!.task[id]!;
  expect(shown()['Not Started']).toEqual(['Book band |  · Unassigned | 0%', 'Hire van |  · Unassigned | Waiting | 0%']);
  expect(shown().Pending).toEqual(['Plan menu | Catering · Unassigned | ☑ 1/2 | 37%']);

  await drawsOf([
    ['a card moves', () => void st.patch('task', 'ta1', { status: 'in_progress' }), 2, 1],
    ['its acknowledgement', () => acknowledge(socket), 0, 0],
    ['its confirmation', () => socket.receive({ t: 'delta', seq: 2, changes: [stamped({ ...task('ta1') }, 2)] }), 0, 0],
    // Its card moves, and the card waiting for it in a third column is no longer waiting; the
    // card confirmed before is drawn once more, for the record the service replaced quietly.
    [
      'a prerequisite done by another person',
      () => socket.receive({ t: 'delta', seq: 3, changes: [stamped({ ...task('ta3'), status: 'completed' }, 3)] }),
      3,
      3,
    ],
    // Subtasks have no card of their own; the parent's shows more progress.
    ['a subtask started', () => void st.patch('task', 'ta5', { status: 'in_progress' }), 1, 1],
    [
      'a checklist item ticked',
      () => void st.patch('task', 'ta4', { checklist: task('ta4').checklist!.map((i) => ({ ...i, done: true })) }),
      1,
      1,
    ],
    ['another owner', () => void st.patch('task', 'ta6', { ownerId: 'u1' }), 1, 1],
    ['the activity renamed', () => void st.patch('activity', 'acA', { title: 'Menus' }), 1, 1],
  ]);
  expect(shown()).toEqual({
    'Not Started': ['Hire van |  · Unassigned | 0%'],
    Pending: ['Plan menu | Menus · Unassigned | ☑ 2/2 | 80%'],
    'In Progress': ['Book band |  · Unassigned | 40%'],
    Blocked: ['Print signs |  · Ada | 0%'],
    'Awaiting Approval': [],
    Completed: ['Buy fuel |  · Unassigned | 100%'],
  });
});

test('a due date loses its year when that year comes, at the next change', async () => {
  vi.useFakeTimers({ toFake: ['Date'] });
  try {
    vi.setSystemTime(Date.UTC(2026, 11, 31, 12));
    const { st, shown } = openBoard();
    await drawChange(() => void st.patch('task', 'ta1', { due: Date.UTC(2027, 0, 1, 10) }));
    expect(shown()['Not Started'][0]).toContain('Jan 1, 2027, 10:00 AM');
    vi.setSystemTime(Date.UTC(2027, 0, 1, 1));
    await drawChange(() => void st.patch('task', 'ta6', { title: 'Print banners' }));
    expect(shown()['Not Started'][0]).toContain('Jan 1, 10:00 AM');
  } finally {
    vi.useRealTimers();
  }
});
