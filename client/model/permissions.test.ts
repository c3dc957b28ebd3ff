import { describe, expect, it } from 'vitest';
import { canAccessRoom, canManageTask, canUpdateTask, directRoomId, isInvolved, isLead, isTeam } from './permissions';
import { makeState, task } from '../testing/state';
import type { MemberRecord, RoleId } from './types';

const member = (userId: string, role: RoleId): MemberRecord => ({ id: userId, userId, role });
const ann = member('ann', 'admin');
const cole = member('cole', 'coordinator');
const mia = member('mia', 'member');
const vic = member('vic', 'vendor');
const gus = member('gus', 'guest');
const val = member('val', 'viewer');

const state = makeState({
  member: [ann, cole, mia, vic, gus, val],
  activity: [
    { id: 'acFood', title: 'Food', ownerId: 'mia' },
    { id: 'acMusic', title: 'Music', ownerId: 'ann', memberIds: ['val'] },
  ],
  task: [
    task('taGrand', { ownerId: 'mia' }),
    task('taParent', { ownerId: 'zed', parentId: 'taGrand' }),
    task('taChild', { parentId: 'taParent', ownerId: 'other' }),
    task('taFood', { activityId: 'acFood', ownerId: 'other' }),
    task('taSub', { parentId: 'taFood' }),
    task('taCrew', {
      ownerId: 'other',
      memberIds: ['m1'],
      checklist: [{ id: 'c1', text: 'x', assignee: 'c-user' }],
      assignments: [{ id: 'as1', userId: 'a-user' }],
      followers: ['fan'],
      approverId: 'boss',
    }),
    task('taVendor', { activityId: 'acMusic', followers: ['vic'] }),
  ],
});
const t = (id: string) => state.task[id];

describe('roles', () => {
  it.each([
    [ann, true, true],
    [cole, true, true],
    [mia, false, true],
    [vic, false, false],
    [gus, false, false],
    [undefined, false, false],
  ])('%o is lead %s and team %s', (m, lead, team) => {
    expect(isLead(m)).toBe(lead);
    expect(isTeam(m)).toBe(team);
  });
});

describe('canManageTask', () => {
  it.each([
    ['nobody may do anything', undefined, 'taFood', false],
    ['a coordinator manages every task', cole, 'taCrew', true],
    ['the owner of the activity', mia, 'taFood', true],
    ['the owner of the parent task', member('zed', 'member'), 'taChild', true],
    ['the owner of the grandparent does not', mia, 'taChild', false],
    ["the owner of the parent's activity", mia, 'taSub', true],
    ['a task team member does not', member('m1', 'member'), 'taCrew', false],
  ])('%s', (_, m, id, expected) => {
    expect(canManageTask(state, m, t(id))).toBe(expected);
  });
  it('lets team members create tasks but not vendors', () => {
    expect(canManageTask(state, mia)).toBe(true);
    expect(canManageTask(state, vic)).toBe(false);
    expect(canManageTask(state, undefined)).toBe(false);
  });
});

describe('canUpdateTask and isInvolved', () => {
  it.each([
    ['m1', true, true],
    ['c-user', true, true],
    ['a-user', true, true],
    ['fan', false, true],
    ['boss', false, true],
    ['other', true, true],
    ['stranger', false, false],
  ])('%s may update %s, involved %s', (uid, update, involved) => {
    expect(canUpdateTask(state, member(uid, 'vendor'), t('taCrew'))).toBe(update);
    expect(isInvolved(t('taCrew'), uid)).toBe(involved);
  });
  it('gives a missing member no right', () => {
    expect(canUpdateTask(state, null, t('taCrew'))).toBe(false);
  });
});

describe('canAccessRoom', () => {
  const dmAnnMia = directRoomId('mia', 'ann');
  it.each([
    [ann, dmAnnMia, true],
    [mia, dmAnnMia, true],
    [cole, dmAnnMia, false],
    [gus, 'guests', true],
    [gus, 'event', false],
    [gus, 'act:acMusic', false],
    [val, 'event', true],
    [val, 'guests', false],
    [val, 'act:acMusic', false],
    [vic, 'event', true],
    [vic, 'guests', true],
    [vic, 'act:acMusic', true],
    [vic, 'task:taVendor', true],
    [vic, 'act:acFood', false],
    [vic, 'task:taFood', false],
    [mia, 'task:taFood', true],
    [mia, 'act:acMissing', false],
    [mia, 'task:taMissing', false],
    [cole, 'act:acMissing', true],
    [mia, 'lobby', false],
    [undefined, 'event', false],
  ])('%o in %s: %s', (m, room, expected) => {
    expect(canAccessRoom(state, m, room)).toBe(expected);
  });
});

describe('directRoomId', () => {
  it('is the same whichever person builds it, sorted by character code', () => {
    expect(directRoomId('b', 'A')).toBe('dm:A:b');
    expect(directRoomId('A', 'b')).toBe('dm:A:b');
  });
});
