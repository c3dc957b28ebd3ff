import { describe, expect, it } from 'vitest';
import { cascadeScheduleDelay, criticalPath, dependenciesMet, dependentsOf } from './criticalPath';
import { makeState, T0, task } from '../testing/state';
import type { ScheduleItem } from './types';

const MIN = 60_000;
const HOUR = 60 * MIN;

describe('criticalPath', () => {
  it('is empty with no tasks, whatever the event start', () => {
    expect(criticalPath(makeState({ meta: { start: T0 - HOUR } }), T0)).toEqual({
      path: [],
      finish: T0,
      lateBy: 0,
      late: [],
    });
  });

  it('has no path and no late tasks without dependencies', () => {
    const state = makeState({ task: [task('taA', { estMins: 600, due: T0 + HOUR })] });
    const report = criticalPath(state, T0);
    expect(report.path).toEqual([]);
    expect(report.lateBy).toBe(0);
    expect(report.late).toEqual([]);
  });

  it('forecasts a chain and how late it runs', () => {
    const state = makeState({
      task: [task('taB', { deps: ['taA'], estMins: 30, due: T0 + 45 * MIN }), task('taA', { estMins: 60 })],
    });
    expect(criticalPath(state, T0)).toEqual({
      path: ['taA', 'taB'],
      finish: T0 + 90 * MIN,
      lateBy: 45 * MIN,
      late: [{ id: 'taB', by: 45 * MIN }],
    });
  });

  it('takes the event start as the deadline of a last task without due time', () => {
    const state = makeState({
      meta: { start: T0 + HOUR },
      task: [task('taA'), task('taB', { deps: ['taA'] })],
    });
    expect(criticalPath(state, T0).lateBy).toBe(HOUR);
  });

  it('adds no time for a completed prerequisite, which finishes at doneAt', () => {
    const state = makeState({
      task: [task('taA', { status: 'completed', doneAt: T0 - 5 * HOUR }), task('taB', { deps: ['taA'], estMins: 30 })],
    });
    // The past finish never beats t, so the chain does not reach back to it.
    expect(criticalPath(state, T0)).toMatchObject({ path: [], finish: T0 + 30 * MIN });
  });

  it('never finishes before a task start plus its duration', () => {
    const state = makeState({
      task: [task('taA', { estMins: 5 }), task('taB', { deps: ['taA'], start: T0 + 48 * HOUR })],
    });
    expect(criticalPath(state, T0).finish).toBe(T0 + 49 * HOUR);
  });

  it.each([
    [5, 15],
    [undefined, 60],
    [0, 60],
    [90, 90],
  ])('counts an estimate of %s as %s minutes', (estMins, minutes) => {
    const state = makeState({ task: [task('taA', { estMins }), task('taB', { deps: ['taA'], estMins: 15 })] });
    expect(criticalPath(state, T0).finish).toBe(T0 + (minutes + 15) * MIN);
  });

  it('prefers the longer chain, then the later finish, then map order', () => {
    const state = makeState({
      task: [
        task('taA', { estMins: 60 }),
        task('taB', { deps: ['taA'], estMins: 60 }),
        task('taC', { estMins: 60 }),
        task('taD', { deps: ['taC'], estMins: 120 }),
        task('taE', { estMins: 60 }),
        task('taF', { deps: ['taE'], estMins: 120 }),
      ],
    });
    expect(criticalPath(state, T0).path).toEqual(['taC', 'taD']);
  });

  it('takes the first of prerequisites with equal finish, in deps order', () => {
    const state = makeState({
      task: [task('taA'), task('taB'), task('taC', { deps: ['taB', 'taA'] })],
    });
    expect(criticalPath(state, T0).path).toEqual(['taB', 'taC']);
  });

  it('passes over missing, deleted and cancelled prerequisites', () => {
    const state = makeState({
      task: [
        task('taGone', { del: true, estMins: 600 }),
        task('taOff', { status: 'cancelled', estMins: 600 }),
        task('taB', { deps: ['taMissing', 'taGone', 'taOff'], due: T0 }),
      ],
    });
    expect(criticalPath(state, T0)).toMatchObject({ path: [], late: [{ id: 'taB', by: HOUR }] });
  });

  it('gives a finite result for a dependency cycle', () => {
    const state = makeState({
      task: [task('taA', { deps: ['taB'] }), task('taB', { deps: ['taA'] })],
    });
    const report = criticalPath(state, T0);
    expect(report.path).toEqual(['taB', 'taA']);
    expect(report.finish).toBe(T0 + 2 * HOUR);
  });

  it('handles a chain of twenty thousand tasks without running out of stack', () => {
    const tasks = Array.from({ length: 20_000 }, (_, i) =>
      task(`ta${i}`, { estMins: 15, deps: i ? [`ta${i - 1}`] : [] }),
    );
    const report = criticalPath(makeState({ task: tasks }), T0);
    expect(report.path.length).toBe(20_000);
    expect(report.finish).toBe(T0 + 20_000 * 15 * MIN);
  });
});

describe('dependentsOf and dependenciesMet', () => {
  const state = makeState({
    task: [
      task('taA'),
      task('taC', { deps: ['taB'] }),
      task('taB', { deps: ['taA'] }),
      task('taD', { deps: ['taA', 'taC', 'taA'] }),
      task('taX', { deps: ['taA'], del: true }),
      task('taDone', { status: 'completed' }),
      task('taOff', { status: 'cancelled' }),
      task('taGone', { del: true }),
      task('taWaits', { deps: ['taDone', 'taOff', 'taGone', 'taMissing'] }),
      task('taBlocked', { deps: ['taDone', 'taA'] }),
      task('taLoop1', { deps: ['taLoop2'] }),
      task('taLoop2', { deps: ['taLoop1'] }),
    ],
  });
  it('walks breadth first, each level in map order, each task once', () => {
    expect(dependentsOf(state, 'taA')).toEqual(['taB', 'taD', 'taBlocked', 'taC']);
  });
  it('includes the task itself only through a cycle', () => {
    expect(dependentsOf(state, 'taLoop1')).toEqual(['taLoop2', 'taLoop1']);
    expect(dependentsOf(state, 'taD')).toEqual([]);
  });
  it.each([
    ['taA', true],
    ['taWaits', true],
    ['taBlocked', false],
  ])('%s has its dependencies met: %s', (id, met) => {
    expect(dependenciesMet(state, state.task[id])).toBe(met);
  });
});

describe('cascadeScheduleDelay', () => {
  const item = (id: string, fields: Partial<ScheduleItem> = {}): ScheduleItem => ({
    id,
    title: id,
    start: T0,
    ...fields,
  });
  const state = makeState({
    task: [task('taT'), task('taU', { deps: ['taT'] }), task('taV', { deps: ['taU'] })],
    schedule: [
      item('scA', { ownerId: 'ann' }),
      item('scB', { after: 'scA', ownerId: 'bob' }),
      item('scC', { after: 'scB', ownerId: 'ann' }),
      item('scD', { after: 'scA' }),
      item('scE', { after: 'scD', ownerId: '' }),
      item('scE2', { after: 'scB' }),
      item('scF', { after: 'scE' }),
      item('scT', { taskId: 'taT', start: T0 + HOUR }),
      item('scTsame', { taskId: 'taT' }),
      item('scU', { taskId: 'taU', ownerId: 'cat', status: 'done' }),
      item('scV', { taskId: 'taV', after: 'scU' }),
      item('scAfterU', { after: 'scU' }),
      item('scGone', { after: 'scA', del: true }),
    ],
  });
  it('moves what runs after it, level by level, with distinct non-empty owners in order', () => {
    const preview = cascadeScheduleDelay(state, 'scA', 15);
    expect(preview.moved.map((m) => m.id)).toEqual(['scA', 'scB', 'scD', 'scC', 'scE2', 'scE', 'scF']);
    expect(preview.moved[0]).toEqual({ id: 'scA', title: 'scA', from: T0, to: T0 + 15 * MIN, ownerId: 'ann' });
    expect(preview.people).toEqual(['ann', 'bob']);
  });
  it('moves the items of tasks that wait on the linked task, and what runs after them, once each', () => {
    const preview = cascadeScheduleDelay(state, 'scT', -30);
    expect(preview.moved.map((m) => m.id)).toEqual(['scT', 'scU', 'scV', 'scAfterU']);
    expect(preview.moved[0].to).toBe(T0 + 30 * MIN);
    expect(preview.people).toEqual(['cat']);
  });
  it('moves nothing for a missing or deleted item', () => {
    expect(cascadeScheduleDelay(state, 'scGone', 10)).toEqual({ moved: [], people: [] });
    expect(cascadeScheduleDelay(state, 'scNone', 10)).toEqual({ moved: [], people: [] });
  });
});
