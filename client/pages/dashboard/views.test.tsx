// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { EventMeta } from '../../model';
import { makeState } from '../../testing/state';
import { openTestEvent, sentChanges } from '../../testing/store';
import { DashboardPage } from './DashboardPage';
import { MyDayPage } from './MyDayPage';
import { SmartChecks } from './SummaryCards';

vi.mock('../../frame/pages', () => ({ pageFor: () => undefined, allRootRoutes: () => ({}) }));

const HOUR = 3_600_000;
const DAY = 24 * HOUR;
const NOW = Date.UTC(2027, 5, 12, 10);
const people = [
  { userId: 'lead', name: 'Lea Lead', role: 'coordinator' as const },
  { userId: 'mem', name: 'Max Member', role: 'member' as const },
  { userId: 'ven', name: 'Vic Vendor', role: 'vendor' as const },
  { userId: 'anon', role: 'member' as const },
];
const inTwoWeeks: Partial<EventMeta> = {
  title: 'Garden Wedding',
  start: NOW + 14 * DAY,
  end: NOW + 14 * DAY + 6 * HOUR,
};

beforeEach(() => vi.useFakeTimers({ now: NOW, toFake: ['Date'] }));
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const headings = () => screen.queryAllByRole('heading').map((h) => h.textContent);

describe('the dashboard face', () => {
  test.each([
    ['a vendor', 'ven', inTwoWeeks, 'Schedule'],
    ['someone without a member record', 'stranger', inTwoWeeks, 'Schedule'],
    ['a member in planning', 'mem', inTwoWeeks, 'Needs Attention'],
    ['a member on the event day', 'mem', { ...inTwoWeeks, start: NOW + HOUR }, '🟢 Now'],
    ['a member months ahead with day mode on', 'mem', { ...inTwoWeeks, phaseOverride: 'day' as const }, '🟢 Now'],
    [
      'a member after the event',
      'mem',
      { ...inTwoWeeks, start: NOW - 2 * DAY, end: NOW - 2 * DAY },
      'Close And Review',
    ],
  ])('%s', (_name, me, meta, heading) => {
    openTestEvent(makeState({ member: people, meta: meta }), me);
    render(<DashboardPage />);
    expect(headings().some((h) => h?.startsWith(heading))).toBe(true);
  });

  test('leads switch to day mode and see the budget; members do neither', () => {
    const { socket } = openTestEvent(makeState({ member: people, meta: inTwoWeeks }), 'lead');
    render(<DashboardPage />);
    fireEvent.click(screen.getByRole('button', { name: 'Preview Event Day Mode' }));
    expect(sentChanges(socket)).toEqual([
      { op: 'act', kind: 'meta', id: 'main', data: { name: 'phase', phase: 'day' } },
    ]);
    expect(headings()).toContain('Budget');
    cleanup();
    openTestEvent(makeState({ member: people, meta: inTwoWeeks }), 'mem');
    render(<DashboardPage />);
    expect(screen.queryByRole('button', { name: 'Preview Event Day Mode' })).toBeNull();
    expect(headings()).not.toContain('Budget');
    expect(screen.getByText('No activity yet.')).toBeTruthy();
  });

  test('acknowledging sends the action and the card stays until the service answers', () => {
    const { socket } = openTestEvent(
      makeState({
        member: people,
        announcement: [
          { id: 'an1', title: 'Rain plan', body: 'Tent goes up', priority: 'urgent', ackRequired: true, ts: 1 },
        ],
        meta: inTwoWeeks,
      }),
      'mem',
    );
    render(<DashboardPage />);
    fireEvent.click(screen.getByRole('button', { name: 'Acknowledge' }));
    expect(sentChanges(socket)).toEqual([{ op: 'act', kind: 'meta', id: 'an1', data: { name: 'ack' } }]);
    expect(screen.getByText('📣 Rain plan')).toBeTruthy();
  });

  test('command centre: back to planning only for leads while day mode is on; vendors get Arrived', () => {
    const meta = { ...inTwoWeeks, phaseOverride: 'day' as const };
    const vendor = {
      id: 've1',
      name: 'Bloom Florals',
      category: 'Flowers',
      status: 'booked' as const,
      arrival: NOW - HOUR,
    };
    const { socket } = openTestEvent(makeState({ member: people, vendor: [vendor], meta: meta }), 'lead');
    render(<DashboardPage />);
    expect(screen.getByText('EVENT DAY MODE · COMMAND CENTER')).toBeTruthy();
    expect(screen.getByText('Online now: Lea Lead')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Back To Planning View' }));
    fireEvent.click(screen.getByRole('button', { name: 'Arrived' }));
    expect(sentChanges(socket)).toEqual([
      { op: 'act', kind: 'meta', id: 'main', data: { name: 'phase', phase: null } },
      { op: 'patch', kind: 'vendor', id: 've1', data: { status: 'arrived' } },
    ]);
    cleanup();
    openTestEvent(makeState({ member: people, vendor: [vendor], meta: { ...inTwoWeeks, start: NOW + HOUR } }), 'mem');
    render(<DashboardPage />);
    expect(screen.queryByRole('button', { name: 'Back To Planning View' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Arrived' })).toBeTruthy();
  });
});

describe('smart checks', () => {
  test('a check naming records is a link with its text; one naming none is plain text', () => {
    openTestEvent(makeState({ member: people }), 'lead');
    render(
      <SmartChecks
        checks={[
          {
            kind: 'owner',
            level: 'bad',
            text: 'Two tasks have no owner',
            why: 'Nobody is accountable',
            ids: ['t1', 't2'],
          },
          { kind: 'clash', level: 'warn', text: 'Dinner overlaps the toasts', why: 'Same room', ids: ['s1', 's2'] },
          { kind: 'load', level: 'info', text: 'No budget yet', why: 'Totals read 0' },
        ]}
      />,
    );
    const links = screen.getAllByRole('link').map((a) => [a.textContent, a.getAttribute('href')]);
    expect(links).toEqual([
      ['Two tasks have no owner', '#/e/ev1/tasks?ids=t1,t2'],
      ['Dinner overlaps the toasts', '#/e/ev1/schedule'],
    ]);
    expect(screen.getByText('No budget yet').closest('a')).toBeNull();
  });
});

describe('My Day', () => {
  test('greets without a name, ticks one checklist item, lists six of seven unread messages', () => {
    const task = {
      id: 'ta1',
      title: 'Order flowers',
      ownerId: 'lead',
      checklist: [
        { id: 'c1', text: 'Pick colours', assignee: 'anon' },
        { id: 'c2', text: 'Pay deposit', assignee: 'anon' },
      ],
    };
    const notifs = Array.from({ length: 7 }, (_, i) => ({
      id: `n${i}`,
      type: 'message' as const,
      title: `Room ${i}`,
      body: 'hi',
      link: '#/chat/event',
      count: i === 0 ? 3 : 1,
    }));
    const { socket } = openTestEvent(makeState({ member: people, task: [task], meta: inTwoWeeks }), 'anon', notifs);
    render(<MyDayPage />);
    expect(headings()[0]).toBe('Good Morning,');
    expect(screen.getByText('7 unread')).toBeTruthy();
    expect(screen.getByText('Room 0 (3)')).toBeTruthy();
    expect(screen.getByText('Room 1')).toBeTruthy();
    expect(screen.queryByText('Room 6')).toBeNull();
    fireEvent.click(screen.getAllByRole('checkbox')[1]);
    expect(sentChanges(socket)).toEqual([
      {
        op: 'patch',
        kind: 'task',
        id: 'ta1',
        data: { checklist: [task.checklist[0], { ...task.checklist[1], done: true }] },
      },
    ]);
  });
});
