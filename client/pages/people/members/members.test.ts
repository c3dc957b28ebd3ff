import { describe, expect, it } from 'vitest';
import type { RoleId } from '../../../model';
import { makeState, T0 } from '../../../testing/state';
import { handOverPreview, isAwayNow, memberList, openTaskCounts, roleChoices } from './members';

describe('member list', () => {
  it('puts administrators first, then everyone else by name, guests and viewers included; removed people are left out', () => {
    const s = makeState({
      member: [
        { userId: 'z', name: 'Zoe', role: 'admin' },
        { userId: 'g', name: 'Gus', role: 'guest' },
        { userId: 'a', name: 'Abe', role: 'viewer' },
        { userId: 'x', name: 'Ada', role: 'member', del: true },
        { userId: 'b', name: 'Bea', role: 'admin' },
        { userId: 'c', name: 'Cal', role: 'coordinator' },
      ],
    });
    expect(memberList(s).map((m) => m.name)).toEqual(['Bea', 'Zoe', 'Abe', 'Cal', 'Gus']);
  });
});

describe('open-task counts', () => {
  it('count live open tasks by owner, subtasks included, not completed, cancelled or deleted ones', () => {
    const s = makeState({
      task: [
        { id: 't1', ownerId: 'mia', status: 'in_progress' },
        { id: 't2', ownerId: 'mia', parentId: 't1', status: 'not_started' },
        { id: 't3', ownerId: 'mia' },
        { id: 't4', ownerId: 'mia', status: 'completed' },
        { id: 't5', ownerId: 'mia', status: 'cancelled' },
        { id: 't6', ownerId: 'mia', status: 'blocked', del: true },
        { id: 't7', ownerId: 'bob', status: 'awaiting_approval' },
        { id: 't8', status: 'not_started' },
      ],
    });
    expect(Object.fromEntries(openTaskCounts(s))).toEqual({ mia: 3, bob: 1 });
  });
});

describe('role choices', () => {
  const ALL: RoleId[] = ['admin', 'coordinator', 'member', 'vendor', 'guest', 'viewer'];
  it.each<[RoleId, RoleId, RoleId[]]>([
    ['coordinator', 'member', ALL.slice(1)],
    ['coordinator', 'viewer', ALL.slice(1)],
    ['coordinator', 'admin', ALL],
    ['admin', 'member', ALL],
    ['admin', 'admin', ALL],
  ])('a %s sees on a %s row: %j', (mine, row, expected) => {
    expect(roleChoices(mine, row)).toEqual(expected);
  });
});

describe('away now', () => {
  it.each([
    ['ended yesterday', { from: T0 - 3 * 86_400_000, to: T0 - 86_400_000 }, false],
    ['ends in an hour', { from: T0 - 86_400_000, to: T0 + 3_600_000 }, true],
    ['starts tomorrow', { from: T0 + 86_400_000, to: T0 + 2 * 86_400_000 }, true],
    ['cleared', null, false],
  ])('%s', (_, away, expected) => {
    expect(isAwayNow({ id: 'u', userId: 'u', away }, T0)).toBe(expected);
  });
});

describe('hand-over preview', () => {
  it('lists the open tasks whose owner, team, unticked checklist items or unfinished assignments move, nothing else', () => {
    const s = makeState({
      task: [
        { id: 'own', ownerId: 'bob', status: 'in_progress' },
        { id: 'team', ownerId: 'amy', memberIds: ['amy', 'bob'] },
        {
          id: 'list',
          ownerId: 'amy',
          checklist: [
            { id: 'c1', text: 'Call florist', assignee: 'bob' },
            { id: 'c2', text: 'Pay deposit', assignee: 'bob', done: true },
            { id: 'c3', text: 'Pick colours', assignee: 'amy' },
          ],
        },
        {
          id: 'parts',
          assignments: [
            { id: 'a1', userId: 'bob', status: 'in_progress' },
            { id: 'a2', userId: 'bob', status: 'completed' },
          ],
        },
        { id: 'finished', ownerId: 'bob', status: 'completed', checklist: [{ id: 'c4', text: 'x', assignee: 'bob' }] },
        { id: 'gone', ownerId: 'bob', del: true },
        { id: 'other', ownerId: 'amy', checklist: [{ id: 'c5', text: 'Ticked', assignee: 'bob', done: true }] },
      ],
    });
    expect(
      handOverPreview(s, 'bob').map((m) => [m.task.id, m.owner, m.member, m.items.map((c) => c.text), m.assignments]),
    ).toEqual([
      ['own', true, false, [], 0],
      ['team', false, true, [], 0],
      ['list', false, false, ['Call florist'], 0],
      ['parts', false, false, [], 1],
    ]);
  });
});
