import { describe, expect, it } from 'vitest';
import { fixtures, loadFixture, shiftEvent } from '../../fixtures/events/index.mjs';
import {
  COLLECTION_NAMES,
  computeReadiness,
  criticalPath,
  eventPhase,
  findConflicts,
  liveItems,
  myDayBuckets,
} from './index';
import type { EventState } from './types';

const YEAR_2001 = 978_307_200_000;

/** Every number in the event that is an instant, by its path. */
function instants(value: unknown, path = '', out = new Map<string, number>()): Map<string, number> {
  if (typeof value === 'number' && value > YEAR_2001) out.set(path, value);
  else if (value && typeof value === 'object')
    for (const [key, v] of Object.entries(value)) instants(v, `${path}/${key}`, out);
  return out;
}

describe.each(fixtures.map((f) => [f.name, f] as const))('sample event %s', (_, fixture) => {
  const state = fixture.state as EventState;

  it('has all fifteen collections, keys equal to ids and non-numeric ids', () => {
    for (const name of COLLECTION_NAMES) {
      expect(state[name], name).toBeTypeOf('object');
      for (const [key, record] of Object.entries(state[name])) {
        expect(record.id).toBe(key);
        expect(key).not.toMatch(/^\d+$/);
      }
    }
    for (const member of liveItems(state.member)) expect(member.userId).toBe(member.id);
  });

  it('refers only to records and people that exist', () => {
    const people = new Set(Object.keys(state.member));
    for (const task of liveItems(state.task)) {
      for (const id of task.deps ?? []) expect(state.task[id], `${task.id} deps`).toBeDefined();
      if (task.parentId) expect(state.task[task.parentId]).toBeDefined();
      if (task.activityId) expect(state.activity[task.activityId]).toBeDefined();
      for (const uid of [task.ownerId, task.approverId, ...(task.memberIds ?? [])])
        if (uid) expect(people.has(uid), `${task.id} ${uid}`).toBe(true);
    }
    for (const item of liveItems(state.schedule)) {
      if (item.after) expect(state.schedule[item.after]).toBeDefined();
      if (item.taskId) expect(state.task[item.taskId]).toBeDefined();
      if (item.ownerId) expect(people.has(item.ownerId)).toBe(true);
    }
    expect(new Set(liveItems(state.member).map((m) => m.role))).toEqual(
      new Set(['admin', 'coordinator', 'member', 'vendor', 'guest', 'viewer']),
    );
  });

  it('moves every instant when shifted, and the rules see the same event', () => {
    const by = 37 * 86_400_000 + 12_345;
    const moved = shiftEvent(state, fixture.now, fixture.now + by);
    const before = instants(state);
    const after = instants(moved);
    expect([...after.keys()]).toEqual([...before.keys()]);
    for (const [path, at] of before) expect(after.get(path), path).toBe(at + by);
    const later = fixture.now + by;
    expect(computeReadiness(moved, later)).toEqual(computeReadiness(state, fixture.now));
    expect(criticalPath(moved, later)).toEqual({
      ...criticalPath(state, fixture.now),
      finish: criticalPath(state, fixture.now).finish + by,
    });
    expect(eventPhase(moved, later)).toBe(eventPhase(state, fixture.now));
    expect(findConflicts(moved, later).map((c) => c.kind)).toEqual(
      findConflicts(state, fixture.now).map((c) => c.kind),
    );
    const ids = (s: EventState, t: number) =>
      Object.values(myDayBuckets(s, Object.keys(s.member)[0], t)).map((list) =>
        Array.isArray(list) ? list.length : list?.id,
      );
    expect(ids(moved, later)).toEqual(ids(state, fixture.now));
  });

  it('leaves the stored sample untouched', () => {
    const copy = loadFixture(fixture.name, fixture.now + 1000);
    copy.meta.title = 'changed';
    expect(state.meta.title).not.toBe('changed');
    expect(loadFixture(fixture.name).meta.start).toBe(state.meta.start);
  });
});

it('has a wedding two weeks out and an event on its day', () => {
  const wedding = fixtures.find((f) => f.name === 'wedding')!;
  expect(Math.round((wedding.state.meta.start - wedding.now) / 86_400_000)).toBe(14);
  const day = fixtures.find((f) => f.name === 'gala-day')!;
  expect(eventPhase(day.state, day.now)).toBe('day');
});
