import { describe, expect, it } from 'vitest';
import { outstandingTasks, scheduleCsvRows, tasksCsvRows, workByParticipant } from './report';
import { toCsv } from '../../frame';
import { formatDateTime } from '../../model';
import { makeState, T0, task } from '../../testing/state';

const state = makeState({
  member: [
    { userId: 'ann', name: 'Ann', role: 'admin' },
    { userId: 'cy', name: 'Cy', role: 'member' },
    { userId: 'ven', name: 'Vera', role: 'vendor' },
    { userId: 'gus', name: 'Gus', role: 'guest' },
  ],
  activity: [{ id: 'acF', title: 'Food' }],
  task: [
    task('t1', { title: 'Chairs, "gold" ones', activityId: 'acF', ownerId: 'ann', due: T0 - 1, priority: 'high' }),
    task('t2', { title: 'Dropped', ownerId: 'cy', status: 'cancelled' }),
    task('t3', { title: 'Sub', parentId: 't1', ownerId: 'ven', due: T0 + 1, critical: true }),
    task('t4', { title: 'Done', ownerId: 'ann', status: 'completed', doneAt: T0 - 5 }),
    task('t5', { title: 'Guest job', ownerId: 'gus' }),
    task('t6', { title: 'Gone', ownerId: 'ann', del: true }),
    task('t7', { title: 'Undated' }),
  ],
  schedule: [
    { id: 's2', title: 'Dinner', start: T0 + 2, status: 'cancelled', location: 'Hall' },
    { id: 's1', title: 'Doors', start: T0 + 1, ownerId: 'cy' },
  ],
});

describe('status report', () => {
  it('counts work by participant: no guests, no cancelled-only owners, vendors included', () => {
    expect(workByParticipant(state, T0).map((r) => [r.member.name, r.owned, r.completed, r.overdue])).toEqual([
      ['Ann', 2, 1, 1],
      ['Vera', 1, 0, 0],
    ]);
  });

  it('lists open tasks and subtasks by due time, undated last, without cancelled ones', () => {
    expect(outstandingTasks(state).map((t) => t.id)).toEqual(['t1', 't3', 't5', 't7']);
  });

  it('writes every live task to the tasks file, quoting titles with a comma or a quote', () => {
    const rows = tasksCsvRows(state);
    expect(rows.map((r) => r[0])).toEqual([
      'Task',
      'Chairs, "gold" ones',
      'Dropped',
      'Sub',
      'Done',
      'Guest job',
      'Undated',
    ]);
    expect(rows[1]).toEqual([
      'Chairs, "gold" ones',
      'Food',
      'Ann',
      'Not Started',
      'high',
      '',
      formatDateTime(T0 - 1),
      '',
      0,
      '',
    ]);
    expect(rows[3].slice(3)).toEqual(['Not Started', '', '', formatDateTime(T0 + 1), '', 0, 'yes']);
    expect(rows[4][7]).toBe(formatDateTime(T0 - 5));
    expect(rows[4][8]).toBe(100);
    expect(toCsv(rows).split('\n')[1]).toMatch(/^"Chairs, ""gold"" ones",Food,Ann,/);
  });

  it('writes the schedule by start time, any status', () => {
    expect(scheduleCsvRows(state)).toEqual([
      ['Time', 'Item', 'Owner', 'Status', 'Location'],
      [formatDateTime(T0 + 1), 'Doors', 'Cy', '', ''],
      [formatDateTime(T0 + 2), 'Dinner', '', 'cancelled', 'Hall'],
    ]);
  });
});
