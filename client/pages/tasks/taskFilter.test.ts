import { describe, expect, it, vi } from 'vitest';
import type { EventState } from '../../model';
import { applyLocalOp, applyServerChanges, normalizeState } from '../../service/stateApply';
import { EMPTY_FILTER, filterFromQuery, followVisibleTasks, selectionFromQuery, visibleTasks } from './taskFilter';
import type { TaskFilter } from './taskFilter';
import { parseRoute } from '../../frame';
import { makeState } from '../../testing/state';

const NOW = 1_000_000;
const ME = 'u1';

const s = makeState({
  task: [
    { id: 'own', ownerId: ME, due: NOW - 10, status: 'in_progress', priority: 'high', activityId: 'a1' },
    { id: 'team', memberIds: [ME], due: NOW + 50, description: 'Call the Florist' },
    { id: 'item', checklist: [{ id: 'c1', text: 'x', assignee: ME }] },
    { id: 'follow', followers: [ME], approverId: ME, assignments: [{ id: 'as1', userId: ME }] },
    { id: 'doneLate', ownerId: ME, due: NOW - 1000, status: 'completed' },
    { id: 'cancelledLate', due: NOW - 1000, status: 'cancelled' },
    { id: 'sub', parentId: 'own', ownerId: ME },
    { id: 'gone', ownerId: ME, del: true },
    { id: 'other', ownerId: 'u2', title: 'Book band', due: NOW + 5 },
  ],
});

const ids = (filter: Partial<TaskFilter>, selection: string[] | null = null) =>
  visibleTasks(s, { filter: { ...EMPTY_FILTER, ...filter }, selection, me: ME, now: NOW }).map((t) => t.id);

describe('visible tasks', () => {
  it.each([
    [
      'no filter: top-level live tasks, completed last, undated after dated',
      {},
      ['cancelledLate', 'own', 'other', 'team', 'item', 'follow', 'doneLate'],
    ],
    ['me: owner, team member or checklist assignee only', { who: 'me' }, ['own', 'team', 'item', 'doneLate']],
    ['a user id: owner or team member, not checklist assignees', { who: 'u2' }, ['other']],
    ['open', { status: 'open' }, ['own', 'other', 'team', 'item', 'follow']],
    ['overdue: open, dated and past', { status: 'overdue' }, ['own']],
    ['a status id', { status: 'completed' }, ['doneLate']],
    ['activity', { act: 'a1' }, ['own']],
    ['priority: a task without one matches none', { pri: 'normal' }, []],
    ['text looks into the description, ignoring case', { text: 'FLORIST' }, ['team']],
    ['text is not trimmed: a trailing blank misses the word at the very end', { text: 'florist ' }, []],
    ['the blank between title and description can be searched', { text: 'band ' }, ['other']],
    ['text matches across title and description', { text: 'team call' }, ['team']],
  ])('%s', (_name, filter, expected) => {
    expect(ids(filter)).toEqual(expected);
  });

  it('a selection ignores the filter and keeps only existing top-level tasks', () => {
    expect(ids({ status: 'completed', who: 'u9' }, ['other', 'sub', 'nope', 'own'])).toEqual(['own', 'other']);
  });
});

describe('query keys', () => {
  it.each([
    ['#/e/ev1/tasks?mine=1&who=u7', { who: 'me' }],
    ['#/e/ev1/tasks?f=open&who=u7', { who: 'u7', status: 'open' }],
    ['#/e/ev1/tasks?a=ac1&f=overdue', { act: 'ac1', status: 'overdue' }],
    ['#/e/ev1/tasks', {}],
  ])('%s seeds the filter', (hash, expected) => {
    expect(filterFromQuery(parseRoute(hash).query)).toEqual({ ...EMPTY_FILTER, ...expected });
  });

  it('reads the selection up to a second "?"', () => {
    expect(selectionFromQuery(parseRoute('#/e/ev1/tasks?ids=t1,t2?x=1').query)).toEqual(['t1', 't2']);
    expect(selectionFromQuery(parseRoute('#/e/ev1/tasks?f=open').query)).toBeNull();
  });
});

describe('the list kept over changes', () => {
  const mine =
    (id: string, data: Record<string, unknown>, op: 'put' | 'patch' = 'patch') =>
    (s: EventState) =>
      applyLocalOp(s, { op, kind: 'task', id, data, cid: 'c' }, ME, NOW);
  const theirs = (id: string, data: Record<string, unknown>) => (s: EventState) =>
    applyServerChanges(s, [{ kind: 'task', id, data }]).state;
  const start = () =>
    normalizeState(
      makeState({
        task: [
          { id: 'a', status: 'pending', due: NOW + 1 },
          { id: 'b', status: 'in_progress', due: NOW + 2, ownerId: ME },
          { id: 'c', status: 'completed', due: NOW },
          { id: 'sub', parentId: 'a' },
          { id: 'd', status: 'not_started' },
        ],
      }),
    )!;

  // A change sorts the list again only when a task joins it or may move in its order; the list
  // keeps its order object while the same ids stand in the same order.
  it.each([
    ['a status change that keeps the order', {}, mine('a', { status: 'in_progress' }), 0],
    [
      "another person's new title",
      {},
      theirs('b', { id: 'b', title: 'Renamed', status: 'in_progress', due: NOW + 2 }),
      0,
    ],
    ['a subtask, not listed', {}, mine('sub', { status: 'completed' }), 0],
    ['completed: moves to the end', {}, mine('a', { status: 'completed' }), 1],
    ['a new due time', {}, mine('d', { due: NOW - 5 }), 1],
    ['a new task', {}, mine('e', { title: 'New', due: NOW }, 'put'), 1],
    ['open only: completed leaves the list', { status: 'open' }, mine('a', { status: 'completed' }), 0],
    ['open only: reopened comes back', { status: 'open' }, mine('c', { status: 'pending' }), 1],
    ['mine only: given to me', { who: 'me' }, mine('d', { ownerId: ME }), 1],
  ])('%s', (_name, filter, change, sorts) => {
    const query = { filter: { ...EMPTY_FILTER, ...filter }, selection: null, me: ME, now: NOW };
    let s = start();
    const first = followVisibleTasks(undefined, s, query);
    const idsBefore = first.tasks.map((t) => t.id);
    s = change(s);
    const sort = vi.spyOn(Array.prototype, 'sort');
    const next = followVisibleTasks(first, s, query);
    expect(sort).toHaveBeenCalledTimes(sorts);
    sort.mockRestore();
    expect(next.tasks).toEqual(visibleTasks(s, query));
    const sameIds = JSON.stringify(next.tasks.map((t) => t.id)) === JSON.stringify(idsBefore);
    // Kept only for the same ids in the same order, and always when nothing was listed again.
    if (next.order === first.order) expect(sameIds).toBe(true);
    if (sorts === 0 && sameIds) expect(next.order).toBe(first.order);
  });

  it('lists again for another question', () => {
    const query = { filter: EMPTY_FILTER, selection: null, me: ME, now: NOW };
    const s = start();
    const all = followVisibleTasks(undefined, s, query);
    const open = followVisibleTasks(all, s, { ...query, filter: { ...EMPTY_FILTER, status: 'open' } });
    expect(open.tasks.map((t) => t.id)).toEqual(['a', 'b', 'd']);
    const later = followVisibleTasks(open, s, {
      ...query,
      filter: { ...EMPTY_FILTER, status: 'overdue' },
      now: NOW + 60_000,
    });
    expect(later.tasks.map((t) => t.id)).toEqual(['a', 'b']); // a minute on, both are due
  });
});
