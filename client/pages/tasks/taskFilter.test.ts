import { describe, expect, it } from 'vitest';
import { EMPTY_FILTER, filterFromQuery, selectionFromQuery, visibleTasks } from './taskFilter';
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
  visibleTasks(s, { ...EMPTY_FILTER, ...filter }, selection, ME, NOW).map((t) => t.id);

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
