import { describe, expect, it } from 'vitest';
import {
  activityProgress,
  activityStats,
  expectedProgress,
  progressOf,
  taskProgress,
  taskStatusCounts,
  taskWeight,
} from './progress';
import { noteRecordChange, startChangeLog } from './changeLog';
import { liveItems } from './records';
import { loadFixture } from '../../fixtures/events/index.mjs';
import { makeState, T0, task } from '../testing/state';
import type { EventState, TaskRecord } from './types';

const ticked = (done: boolean[]) => done.map((d, i) => ({ id: `c${i}`, text: `item ${i}`, done: d }));

describe('taskProgress', () => {
  it.each<[string, Partial<TaskRecord>, number]>([
    ['completed', { status: 'completed', progress: 10 }, 100],
    ['cancelled', { status: 'cancelled', checklist: ticked([true]) }, 0],
    ['explicit progress wins over the checklist', { progress: 35, checklist: ticked([true, true]) }, 35],
    ['no parts, not started', {}, 0],
    ['no parts, pending', { status: 'pending' }, 10],
    ['no parts, in progress', { status: 'in_progress' }, 40],
    ['no parts, awaiting approval', { status: 'awaiting_approval' }, 90],
    ['no parts, blocked', { status: 'blocked' }, 0],
    ['all ticked but open stays under 100', { checklist: ticked([true, true]) }, 99],
    ['awaiting approval is at least 90', { status: 'awaiting_approval', checklist: ticked([false]) }, 90],
    [
      'mean rounds halves upward',
      {
        checklist: ticked([true]),
        assignments: [
          { id: 'as', userId: 'u', status: 'in_progress' },
          { id: 'as2', userId: 'u' },
        ],
      },
      50,
    ],
    ['one of three ticked', { checklist: ticked([true, false, false]) }, 33],
    ['one of eight ticked rounds 12.5 up', { checklist: ticked([true, ...Array(7).fill(false)]) }, 13],
  ])('%s', (_, fields, expected) => {
    const t = task('ta', fields);
    expect(taskProgress(makeState({ task: [t] }), t)).toBe(expected);
  });

  it('averages live, not cancelled subtasks with the checklist', () => {
    const parent = task('taP', { checklist: ticked([false]) });
    const state = makeState({
      task: [
        parent,
        task('taS1', { parentId: 'taP', status: 'completed' }),
        task('taS2', { parentId: 'taP', status: 'cancelled' }),
        task('taS3', { parentId: 'taP', status: 'completed', del: true }),
        task('taS4', { parentId: 'taP', status: 'in_progress' }),
      ],
    });
    expect(taskProgress(state, parent)).toBe(47); // (100 + 40 + 0) / 3
  });

  it('gives finite answers for a parentId cycle', () => {
    const a = task('taA', { parentId: 'taB', status: 'in_progress' });
    const b = task('taB', { parentId: 'taA', checklist: ticked([true]) });
    const state = makeState({ task: [a, b] });
    // From A: B sees A on the chain and counts its tick only (99), so A is 99.
    expect(taskProgress(state, a)).toBe(99);
    // From B: A sees B on the chain, has no parts and shows 40; B is (40 + 100) / 2.
    expect(taskProgress(state, b)).toBe(70);
    // One computation over both: the answer for B must not depend on asking A first.
    const progress = progressOf(state);
    expect([progress(a), progress(b)]).toEqual([99, 70]);
  });
});

describe('progress of a collection whose changes are logged', () => {
  /** A state whose task collection logs its changes, as the store's does, and a way to change it in place. */
  function loggedState(tasks: TaskRecord[]) {
    let state = makeState({ task: tasks });
    startChangeLog(state.task);
    const change = (id: string, fields: Partial<TaskRecord> | null) => {
      if (fields) state.task[id] = { ...(state.task[id] ?? task(id)), ...fields };
      else delete state.task[id];
      noteRecordChange(state.task, id, !fields);
      state = { ...state };
    };
    return { change, progressOf: (id: string) => progressOf(state)(state.task[id]!) };
  }

  it('follows each kind of change to subtasks, and a log that fell behind', () => {
    const { change, progressOf: now } = loggedState([
      task('taP', { checklist: ticked([false]) }),
      task('taQ'),
      task('taS1', { parentId: 'taP', status: 'completed' }),
      task('taS2', { parentId: 'taP', status: 'in_progress' }),
    ]);
    const steps: Array<[string, () => void, number, number]> = [
      ['as given', () => undefined, 47, 0], // (100 + 40 + 0) / 3
      ['a subtask done', () => change('taS2', { status: 'completed' }), 67, 0],
      ['a subtask cancelled', () => change('taS1', { status: 'cancelled' }), 50, 0],
      ['and taken up again', () => change('taS1', { status: 'in_progress' }), 47, 0],
      ['a new subtask', () => change('taS3', { parentId: 'taP' }), 35, 0],
      ['moved to another task', () => change('taS3', { parentId: 'taQ', status: 'completed' }), 47, 99],
      ['a subtask removed', () => change('taS2', null), 20, 99],
      ['a subtask deleted', () => change('taS1', { del: true }), 0, 99],
      [
        'many changes elsewhere, then one here',
        () => {
          for (let i = 0; i < 100; i++) change(`taX${i}`, { status: 'in_progress' });
          change('taS3', { parentId: 'taP' });
        },
        50,
        0,
      ],
    ];
    const seen = steps.map(([name, step]) => {
      step();
      return [name, now('taP'), now('taQ')];
    });
    expect(seen).toEqual(steps.map(([name, , p, q]) => [name, p, q]));
  });

  it("answers after each change of a task's own record as a fresh computation does", () => {
    let state = makeState({
      task: [task('taL', { checklist: ticked([false, false]) }), task('taP'), task('taS', { parentId: 'taP' })],
    });
    startChangeLog(state.task);
    const change = (id: string, fields: Partial<TaskRecord>) => {
      state.task[id] = { ...state.task[id]!, ...fields };
      noteRecordChange(state.task, id);
      state = { ...state };
    };
    const steps: Array<[string, Partial<TaskRecord>]> = [
      ['taL', { checklist: ticked([true, false]) }],
      ['taL', { assignments: [{ id: 'as1', userId: 'u1', status: 'in_progress' }] }],
      ['taL', { status: 'awaiting_approval' }],
      ['taL', { progress: 30 }],
      ['taL', { progress: undefined, checklist: [], assignments: [], status: 'in_progress' }],
      ['taS', { checklist: ticked([true]) }],
      ['taS', { status: 'pending', checklist: [] }],
      ['taP', { checklist: ticked([true, true]) }],
    ];
    const figures = (s: EventState) => Object.values(s.task).map((t) => [t.id, progressOf(s)(t)]);
    for (const [id, fields] of steps) {
      figures(state);
      change(id, fields);
      expect(figures(state)).toEqual(figures(structuredClone(state)));
    }
  });

  it('looks only at the changed task when no task comes, goes or changes its parent', () => {
    let reads = 0;
    const counted = (t: TaskRecord): TaskRecord => {
      const { parentId, ...rest } = t;
      return Object.defineProperty(rest, 'parentId', { get: () => (reads++, parentId), enumerable: true });
    };
    const tasks = Array.from({ length: 100 }, (_, i) => counted(task(`ta${i}`, i ? { parentId: 'ta0' } : {})));
    const { change, progressOf: now } = loggedState(tasks);
    expect(now('ta0')).toBe(0);
    expect(reads).toBe(100); // every task, to index them
    reads = 0;
    change('ta7', { status: 'completed' });
    expect(now('ta0')).toBe(1); // one of 99 subtasks done
    expect(reads).toBe(1);
  });
});

describe('taskWeight', () => {
  it.each<[Partial<TaskRecord>, number]>([
    [{}, 1],
    [{ priority: 'low' }, 0.6],
    [{ priority: 'high' }, 1.5],
    [{ priority: 'urgent', critical: true }, 6],
    [{ priority: 'huge' as never }, 1],
  ])('%o weighs %s', (fields, weight) => {
    expect(taskWeight(task('ta', fields))).toBeCloseTo(weight);
  });
});

describe('activityProgress', () => {
  it('weighs top-level, not cancelled tasks of the activity', () => {
    const state = makeState({
      activity: [{ id: 'acA', title: 'A' }],
      task: [
        task('ta1', { activityId: 'acA', status: 'completed', critical: true }),
        task('ta2', { activityId: 'acA', due: T0 - 1 }),
        task('ta3', { activityId: 'acA', status: 'blocked', due: T0 }),
        task('ta4', { activityId: 'acA', parentId: 'ta2', status: 'completed' }),
        task('ta5', { activityId: 'acA', status: 'cancelled' }),
        task('ta6', { activityId: 'acB', status: 'completed' }),
      ],
    });
    // ta2 has the completed subtask: 99. (3*100 + 99 + 0) / 5 = 79.8
    expect(activityProgress(state, state.activity.acA, T0)).toEqual({
      pct: 80,
      total: 3,
      done: 1,
      overdue: 1,
      blocked: 1,
    });
  });
  it('is all zero when the only task is cancelled', () => {
    const state = makeState({
      activity: [{ id: 'acA', title: 'A' }],
      task: [task('ta1', { activityId: 'acA', status: 'cancelled' })],
    });
    expect(activityProgress(state, state.activity.acA, T0)).toEqual({
      pct: 0,
      total: 0,
      done: 0,
      overdue: 0,
      blocked: 0,
    });
  });
});

describe('taskStatusCounts', () => {
  it('counts top-level tasks by status, open overdue ones and the total without cancelled', () => {
    const state = makeState({
      task: [
        task('ta1', { status: 'blocked', due: T0 - 1 }),
        task('ta2', { status: 'completed', due: T0 - 1 }),
        task('ta3', { status: 'cancelled', due: T0 - 1 }),
        task('ta4', { due: T0 }),
        task('ta5', { status: 'odd' as never }),
        task('ta6', { parentId: 'ta1', status: 'blocked', due: T0 - 1 }),
      ],
    });
    expect(taskStatusCounts(state, T0)).toEqual({
      not_started: 0,
      pending: 0,
      in_progress: 0,
      blocked: 1,
      awaiting_approval: 0,
      completed: 1,
      cancelled: 1,
      overdue: 1,
      total: 4,
    });
  });
});

describe('expectedProgress', () => {
  it('is 0 with no dated tasks', () => {
    expect(expectedProgress(makeState({ task: [task('ta1')] }), T0)).toBe(0);
  });
  it('counts a task due exactly now, completed or not', () => {
    const state = makeState({
      task: [
        task('ta1', { due: T0, status: 'completed' }),
        task('ta2', { due: T0 + 1 }),
        task('ta3', { due: T0 + 2 }),
        task('ta4', { due: T0 + 3 }),
        task('ta5', { due: T0 - 5, status: 'cancelled' }),
        task('ta6', { due: T0 - 5, parentId: 'ta2' }),
      ],
    });
    expect(expectedProgress(state, T0)).toBe(25);
  });
});

it('the figures of every activity from one pass match activityProgress', () => {
  const NOW = Date.UTC(2027, 5, 12, 10);
  const s = loadFixture('wedding');
  const activities = liveItems(s.activity);
  expect(activities.length).toBeGreaterThan(2);
  const stats = activityStats(s, activities, NOW);
  for (const a of activities) expect(stats.get(a.id)).toEqual(activityProgress(s, a, NOW));
});
