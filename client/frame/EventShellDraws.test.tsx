// @vitest-environment happy-dom
import { cleanup, render } from '@testing-library/preact';
import { afterEach, expect, test, vi } from 'vitest';
import { FakeSocket } from '../testing/fakeSocket';
import type { RoleId } from '../model';
import { makeState } from '../testing/state';
import { acknowledge, openTestEvent } from '../testing/store';
import { EventShell } from './EventShell';
import * as navItems from './navItems';
import { useEventRecords } from './useEvent';
import { drawChange } from '../testing/draws';

// The frame lists its navigation once per drawing: the count of drawings.
vi.mock('./navItems', async (original) => {
  const actual = await original<typeof import('./navItems')>();
  return { ...actual, visibleNavItems: vi.fn(actual.visibleNavItems) };
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const eventState = (role: RoleId) =>
  makeState({
    member: [{ userId: 'u1', role, name: 'Ada' }],
    task: [
      { id: 'ta1', status: 'not_started' },
      { id: 'ta2', status: 'not_started' },
    ],
  });

/** The frame around a task page of the open test event; `drawsAfter` counts the frame's and the page's drawings of a step. */
function openFrame() {
  const { st, socket } = openTestEvent(eventState('admin'), 'u1');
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
    await drawChange(step);
    return [frameDraws() - before[0], pageDraws - before[1]];
  };
  /** Runs the steps [name, step, frame draws, page draws] and answers what each drew, to compare with the table. */
  const drawsOf = async (steps: Array<[string, () => void, number, number]>) => {
    const seen = [];
    for (const [name, step] of steps) seen.push([name, ...(await drawsAfter(step))]);
    expect(seen).toEqual(steps.map(([name, , frame, page]) => [name, frame, page]));
  };
  const shown = () => ({
    status: container.querySelector('#status')!.textContent,
    card: container.querySelector('nav.side .card b')!.textContent,
    links: container.querySelectorAll('nav.side a.nav').length,
    top: container.querySelector('.main .grow')!.textContent,
    pill: container.querySelector('.conn')!.textContent,
  });
  return { st, socket, drawsOf, shown };
}

test('a status change draws the frame not at all and the page once; what the frame shows draws it once', async () => {
  const { st, socket, drawsOf, shown } = openFrame();
  const stamped = (id: string, status: string, ver: number) => ({
    kind: 'task',
    id,
    data: { id, title: id, status, ver, upd: ver, history: [{ s: status, at: ver, by: 'u1' }] },
  });
  const member = (role: string) => ({ kind: 'member', id: 'u1', data: { id: 'u1', userId: 'u1', name: 'Ada', role } });
  const renamed = { kind: 'meta', id: 'ev1', data: { title: 'Gala', start: 0 } };

  await drawsOf([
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
    ['the event renamed', () => socket.receive({ t: 'delta', seq: 4, changes: [renamed] }), 1, 1],
    ['my role', () => socket.receive({ t: 'delta', seq: 5, changes: [member('viewer')] }), 1, 1],
  ]);
  expect(shown()).toEqual({ status: 'in_progress', card: 'Gala', links: 10, top: 'Gala · Viewer', pill: ' Live' });
});

test('the connection lost and back: the frame draws for each state of the pill, the page for the fresh snapshot', async () => {
  const { socket, drawsOf, shown } = openFrame();
  const back = () => {
    const next = FakeSocket.latest();
    next.open();
    next.receive({ t: 'snap', seq: 9, me: 'u1', online: ['u1'], feed: [], notifs: [], state: eventState('viewer') });
  };

  await drawsOf([['lost', () => socket.close(1006), 1, 0]]);
  expect(shown().pill).toBe('⚠ Offline · showing saved copy');
  await drawsOf([
    ['the window is online again', () => window.dispatchEvent(new Event('online')), 1, 0],
    ['a fresh snapshot', back, 1, 1],
  ]);
  expect(shown()).toEqual({
    status: 'not_started',
    card: 'Test event',
    links: 10,
    top: 'Test event · Viewer',
    pill: ' Live',
  });
});
