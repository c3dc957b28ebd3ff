import { describe, expect, it } from 'vitest';
import { dependentsOf, liveRecords } from '../model';
import type { EventState } from '../model';
import { makeState } from '../testing/state';
import { walkCounted } from '../testing/walks';
import { applyLocalOp, applyServerChanges, normalizeState } from './stateApply';

const mine =
  (id: string, data: Record<string, unknown>, op: 'put' | 'patch' | 'del' = 'patch') =>
  (s: EventState) =>
    applyLocalOp(s, { op, kind: 'task', id, data, cid: 'c' }, 'u1', 1);
const theirs = (id: string, data: Record<string, unknown>) => (s: EventState) =>
  applyServerChanges(s, [{ kind: 'task', id, data }]).state;

// Each step, how often the task list is walked again (only when a task comes, goes or is
// replaced by one not yet listed) and who then waits on t2.
const STEPS: [string, (s: EventState) => EventState, number, string[]][] = [
  ['my status change', mine('t2', { status: 'in_progress' }), 0, ['t3']],
  [
    'the service confirming it',
    theirs('t2', { id: 't2', title: 't2', status: 'in_progress', deps: ['t1'], ver: 2 }),
    0,
    ['t3'],
  ],
  ["another person's new title", theirs('t3', { id: 't3', title: 'Renamed', deps: ['t2'] }), 0, ['t3']],
  ['a dependency added', mine('t4', { deps: ['t3'] }), 0, ['t3', 't4']],
  ['a tombstone', mine('t4', { del: true }), 0, ['t3']],
  ['a new task', mine('t5', { title: 'New', deps: ['t3'] }, 'put'), 1, ['t3', 't5']],
  ['a task removed', mine('t3', {}, 'del'), 1, []],
  ['the removed task back', theirs('t3', { id: 't3', title: 'Back', deps: ['t2'] }), 1, ['t3', 't5']],
];

describe('lists kept over the store changes', () => {
  it('list live tasks and dependents as the records are, walking the tasks only when one comes or goes', () => {
    const start = makeState({
      task: [{ id: 't1' }, { id: 't2', deps: ['t1'] }, { id: 't3', deps: ['t2'] }, { id: 't4' }],
    });
    const raw = start.task;
    const { collection, walks } = walkCounted(raw);
    let s = normalizeState({ ...start, task: collection })!;
    liveRecords(s, 'task');
    let walked = walks();
    for (const [name, step, listWalks, waitingOnT2] of STEPS) {
      s = step(s);
      expect(liveRecords(s, 'task'), name).toEqual(Object.values(raw).filter((t) => !t.del));
      expect(walks() - walked, name).toBe(listWalks);
      expect(dependentsOf(s, 't2'), name).toEqual(waitingOnT2);
      walked = walks();
    }
  });

  it("keeps a collection's list while only other collections change, so views of it can skip drawing", () => {
    let s = normalizeState(makeState({ member: [{ userId: 'u1', name: 'Ann' }], task: [{ id: 't1' }] }))!;
    const members = liveRecords(s, 'member');
    s = mine('t1', { status: 'completed' })(s);
    expect(liveRecords(s, 'member')).toBe(members);
    s = applyServerChanges(s, [{ kind: 'member', id: 'u1', data: { id: 'u1', userId: 'u1', name: 'Anna' } }]).state;
    expect(liveRecords(s, 'member').map((m) => m.name)).toEqual(['Anna']);
  });

  it('lists a collection changed more often than its log keeps from a fresh walk', () => {
    const { collection, walks } = walkCounted(makeState({ task: [{ id: 't1' }] }).task);
    let s = normalizeState({ ...makeState(), task: collection })!;
    liveRecords(s, 'task');
    const before = walks();
    for (let i = 0; i < 100; i++) s = mine('t1', { title: `Title ${i}` })(s);
    expect(liveRecords(s, 'task').map((t) => t.title)).toEqual(['Title 99']);
    expect(walks() - before).toBe(1);
  });
});
