// @vitest-environment happy-dom
import { act, cleanup, render } from '@testing-library/preact';
import { afterEach, expect, test, vi } from 'vitest';
import { makeState } from '../testing/state';
import { acknowledge, openTestEvent } from '../testing/store';
import { EventShell } from './EventShell';
import * as navItems from './navItems';
import { useEventRecords } from './useEvent';

// The frame lists its navigation once per drawing: the count of drawings.
vi.mock('./navItems', async (original) => {
  const actual = await original<typeof import('./navItems')>();
  return { ...actual, visibleNavItems: vi.fn(actual.visibleNavItems) };
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

test('a status change draws the frame not at all and the page once; what the frame shows draws it once', async () => {
  const { st, socket } = openTestEvent(
    makeState({
      member: [{ userId: 'u1', role: 'admin', name: 'Ada' }],
      task: [
        { id: 'ta1', status: 'not_started' },
        { id: 'ta2', status: 'not_started' },
      ],
    }),
    'u1',
  );
  let pageDraws = 0;
  const TaskPage = () => {
    pageDraws++;
    return <p id="status">{useEventRecords().s.task.ta1!.status}</p>;
  };
  const { container } = render(
    <EventShell
      eventId="ev1"
      user={{ id: 'u1' }}
      page="tasks"
      arg=""
      query={new URLSearchParams()}
      pages={{ tasks: TaskPage }}
    />,
  );
  const frameDraws = () => vi.mocked(navItems.visibleNavItems).mock.calls.length;
  const drawsAfter = async (step: () => void) => {
    const before = [frameDraws(), pageDraws];
    await act(async () => {
      step();
      await Promise.resolve(); // the change signal wakes its listeners in a microtask
    });
    return [frameDraws() - before[0], pageDraws - before[1]];
  };
  const stamped = (id: string, status: string, ver: number) => ({
    kind: 'task',
    id,
    data: { id, title: id, status, ver, upd: ver, history: [{ s: status, at: ver, by: 'u1' }] },
  });
  const member = (role: string) => ({ kind: 'member', id: 'u1', data: { id: 'u1', userId: 'u1', name: 'Ada', role } });

  // [step, frame draws, page draws]
  const steps: Array<[string, () => void, number, number]> = [
    ['my status change', () => void st.patch('task', 'ta1', { status: 'in_progress' }), 0, 1],
    ['its acknowledgement', () => acknowledge(socket), 0, 0],
    [
      'its confirmation',
      () => socket.receive({ t: 'delta', seq: 2, changes: [stamped('ta1', 'in_progress', 2)] }),
      0,
      0,
    ],
    ['presence', () => socket.receive({ t: 'presence', online: ['u1', 'u2'] }), 0, 0],
    ['another person', () => socket.receive({ t: 'delta', seq: 3, changes: [stamped('ta2', 'blocked', 2)] }), 0, 1],
    ['a notification', () => socket.receive({ t: 'notif', n: { id: 'n1', title: 'Hi', ts: 1 } }), 1, 0],
    ['it is read', () => st.read(['n1']), 1, 0],
    [
      'the event renamed',
      () =>
        socket.receive({
          t: 'delta',
          seq: 4,
          changes: [{ kind: 'meta', id: 'ev1', data: { title: 'Gala', start: 0 } }],
        }),
      1,
      1,
    ],
    ['my role', () => socket.receive({ t: 'delta', seq: 5, changes: [member('viewer')] }), 1, 1],
    ['the connection lost', () => socket.close(1006), 1, 0],
  ];
  const seen = [];
  for (const [name, step] of steps) seen.push([name, ...(await drawsAfter(step))]);
  expect(seen).toEqual(steps.map(([name, , frame, page]) => [name, frame, page]));

  const side = container.querySelector('nav.side')!;
  expect([
    container.querySelector('#status')!.textContent,
    side.querySelector('.card b')!.textContent,
    side.querySelectorAll('a.nav').length,
    container.querySelector('.main .grow')!.textContent,
    container.querySelector('.conn')!.textContent,
  ]).toEqual(['in_progress', 'Gala', 10, 'Gala · Viewer', '⚠ Offline · showing saved copy']);
});
