import { describe, expect, it } from 'vitest';
import { myDayBuckets } from './myDay';
import { eventPhase } from './phase';
import { makeState, T0, task } from '../testing/state';
import type { TaskRecord } from './types';

const HOUR = 3_600_000;
const ids = (tasks: TaskRecord[]) => tasks.map((t) => t.id);

describe('eventPhase', () => {
  const start = T0 + 30 * 24 * HOUR;
  const end = start + 5 * HOUR;
  it.each([
    ['plan months before', T0, undefined, 'plan'],
    ['the override wins', T0, 'day', 'day'],
    ['an empty override is automatic', T0, '', 'plan'],
    ['just before the day opens', start - 6 * HOUR - 1, undefined, 'plan'],
    ['exactly six hours before the start', start - 6 * HOUR, undefined, 'day'],
    ['three hours after the end', end + 3 * HOUR, undefined, 'day'],
    ['just after that', end + 3 * HOUR + 1, undefined, 'wrap'],
  ] as const)('%s', (_, t, phaseOverride, phase) => {
    expect(eventPhase(makeState({ meta: { start, end, phaseOverride } }), t)).toBe(phase);
  });
});

describe('myDayBuckets', () => {
  // T0 is 12:00 UTC; today ends at 23:59:59.999 UTC.
  const endOfDay = Date.UTC(2026, 5, 1, 23, 59, 59, 999);
  const state = makeState({
    activity: [{ id: 'acMine', title: 'Mine', ownerId: 'me' }],
    task: [
      task('taLate', { ownerId: 'me', status: 'blocked', due: T0 - HOUR }),
      task('taToday', { ownerId: 'me', status: 'in_progress', due: endOfDay }),
      task('taTomorrow', { memberIds: ['me'], due: endOfDay + 1 }),
      task('taUndated', { assignments: [{ id: 'as1', userId: 'me', status: 'completed' }] }),
      task('taSoon', { ownerId: 'me', due: T0 + 2 * HOUR, deps: ['taTomorrow'] }),
      task('taNow', { ownerId: 'me', due: T0, status: 'in_progress' }),
      task('taProg', { ownerId: 'me', status: 'in_progress', due: T0 + 48 * HOUR }),
      task('taPending', { ownerId: 'me', status: 'pending', due: T0 + 72 * HOUR }),
      task('taDoneOld', { ownerId: 'me', status: 'completed', doneAt: T0 - 5 * HOUR }),
      task('taDoneNew', { ownerId: 'me', status: 'completed', doneAt: T0 - HOUR }),
      task('taDoneUndated', { ownerId: 'me', status: 'completed' }),
      task('taOff', { ownerId: 'me', status: 'cancelled' }),
      task('taFollow', { followers: ['me'], due: T0 }),
      task('taTicked', { checklist: [{ id: 'c1', text: 'x', assignee: 'me', done: true }] }),
      task('taCheck', {
        ownerId: 'you',
        checklist: [
          { id: 'c2', text: 'a', assignee: 'me' },
          { id: 'c3', text: 'b', assignee: 'me', done: true },
          { id: 'c4', text: 'c', assignee: 'me' },
        ],
        due: T0 + 100 * HOUR,
      }),
      task('taGone', { ownerId: 'me', del: true }),
      task('taApprove', { status: 'awaiting_approval', approverId: 'me', ownerId: 'you' }),
      task('taApproveAct', { status: 'awaiting_approval', activityId: 'acMine', ownerId: 'you' }),
      task('taApproveOwn', { status: 'awaiting_approval', activityId: 'acMine', ownerId: 'me' }),
      task('taApproveOther', { status: 'awaiting_approval', activityId: 'acMine', approverId: 'boss' }),
    ],
  });
  const day = myDayBuckets(state, 'me', T0);

  it('takes my tasks: owner, team, open checklist item, any responsibility; not cancelled, not followed', () => {
    expect(ids(day.all)).toEqual([
      'taLate',
      'taToday',
      'taTomorrow',
      'taUndated',
      'taSoon',
      'taNow',
      'taProg',
      'taPending',
      'taDoneOld',
      'taDoneNew',
      'taDoneUndated',
      'taCheck',
      'taApproveOwn',
    ]);
  });

  it('splits open tasks into the overlapping lists', () => {
    expect(ids(day.overdue)).toEqual(['taLate']);
    expect(ids(day.today)).toEqual(['taToday', 'taSoon', 'taNow']);
    expect(ids(day.waiting)).toEqual(['taLate', 'taSoon', 'taPending']);
    expect(ids(day.progress)).toEqual(['taToday', 'taNow', 'taProg']);
    expect(ids(day.upcoming)).toEqual(['taTomorrow', 'taProg', 'taCheck', 'taUndated', 'taApproveOwn']);
    expect(day.next?.id).toBe('taNow');
  });

  it('orders completed tasks newest first, undated last', () => {
    expect(ids(day.completed)).toEqual(['taDoneNew', 'taDoneOld', 'taDoneUndated']);
  });

  it('finds approvals by approver, else by activity owner who is not the task owner', () => {
    expect(ids(day.approvals)).toEqual(['taApprove', 'taApproveAct']);
  });

  it('lists my unticked checklist items with their tasks', () => {
    expect(day.checks.map((c) => `${c.task.id}/${c.item.id}`)).toEqual(['taCheck/c2', 'taCheck/c4']);
  });

  it('has no next task when nothing is today or upcoming', () => {
    const quiet = makeState({ task: [task('taLate', { ownerId: 'me', due: T0 - 1 })] });
    expect(myDayBuckets(quiet, 'me', T0).next).toBeNull();
  });
});
