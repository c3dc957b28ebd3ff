import { describe, expect, it } from 'vitest';
import {
  canApprove,
  completerName,
  dependantsLine,
  dependencyCandidates,
  duplicateTask,
  mayTickItem,
  parseEstimate,
  parseReminders,
  parseRepeat,
  remindersText,
  waitingTasks,
} from './taskRules';
import type { MemberRecord, TaskRecord } from '../../../model';
import { TEXT_LIMITS } from '../../../service';
import { makeState } from '../../../testing/state';

const member = (userId: string, role: MemberRecord['role']): MemberRecord => ({
  id: userId,
  userId,
  role,
  name: userId.toUpperCase(),
});
const members = {
  lead: member('lead', 'coordinator'),
  actOwner: member('actOwner', 'member'),
  approver: member('approver', 'member'),
  owner: member('owner', 'member'),
  other: member('other', 'member'),
};

describe('who may approve', () => {
  const s = makeState({ activity: [{ id: 'a1', title: 'Food', ownerId: 'actOwner' }], member: Object.values(members) });
  const waiting = (extra: Partial<TaskRecord>): TaskRecord => ({
    id: 't',
    title: 't',
    status: 'awaiting_approval',
    activityId: 'a1',
    ownerId: 'owner',
    ...extra,
  });

  it.each([
    ['a lead', 'lead', {}, true],
    ['the activity owner when no approver is named', 'actOwner', {}, true],
    ['not the activity owner who also owns the task', 'actOwner', { ownerId: 'actOwner' }, false],
    ['the named approver', 'approver', { approverId: 'approver' }, true],
    ['not the activity owner once an approver is named', 'actOwner', { approverId: 'approver' }, false],
    ['a lead even with an approver named', 'lead', { approverId: 'approver' }, true],
    ['not the task owner', 'owner', {}, false],
    ['nobody while the task does not wait', 'lead', { status: 'completed' }, false],
  ] as const)('%s', (_name, who, extra, expected) => {
    expect(canApprove(s, members[who], waiting(extra))).toBe(expected);
  });

  it('names whoever sent it for approval last', () => {
    const history = [
      { s: 'awaiting_approval' as const, ts: 1, by: 'owner' },
      { s: 'in_progress' as const, ts: 2, by: 'lead' },
      { s: 'awaiting_approval' as const, ts: 3, by: 'other' },
    ];
    expect(completerName(s, waiting({ history }))).toBe('OTHER');
    expect(completerName(s, waiting({ history: [{ s: 'completed', ts: 1, by: 'owner' }] }))).toBe('a team member');
    expect(completerName(s, waiting({ history: [{ s: 'awaiting_approval', ts: 1, by: 'gone' }] }))).toBe(
      'a team member',
    );
  });
});

describe('ticking checklist items', () => {
  const task: TaskRecord = { id: 't', title: 't', memberIds: ['teamMate'] };
  const item = { id: 'c1', text: 'x', assignee: 'someoneElse' };
  it.each([
    ['a team member', 'teamMate', { manage: false, update: true, approve: false }, true],
    ['a manager', 'boss', { manage: true, update: true, approve: false }, true],
    ['a holder of another item only', 'holder', { manage: false, update: true, approve: false }, false],
    [
      'anyone who may update, when nobody holds it',
      'holder',
      { manage: false, update: true, approve: false },
      true,
      null,
    ],
    ['nobody who may not update', 'teamMate', { manage: false, update: false, approve: false }, false],
  ] as Array<[string, string, { manage: boolean; update: boolean; approve: boolean }, boolean, (string | null)?]>)(
    '%s',
    (_name, me, rights, expected, assignee = 'someoneElse') => {
      expect(mayTickItem(task, { ...item, assignee }, me, rights)).toBe(expected);
    },
  );
});

describe('duplicate', () => {
  const source: TaskRecord = {
    id: 'ta1',
    title: 'Book band',
    status: 'completed',
    priority: 'high',
    parentId: 'ta0',
    activityId: 'a1',
    ownerId: 'u1',
    memberIds: ['u2'],
    deps: ['ta9'],
    due: 5,
    reminders: [60],
    recur: { everyDays: 7 },
    proof: 'photo',
    needsApproval: true,
    assignments: [{ id: 'as1', userId: 'u2', text: 'x', status: 'completed' }],
    checklist: [{ id: 'c1', text: 'Call', done: true, assignee: 'u2', due: 3, note: 'n', doneAt: 4, doneBy: 'u2' }],
    progress: 35,
    proofIds: ['fi1'],
    proofNote: 'done',
    statusNote: 'Approved',
    blockedReason: 'x',
    history: [{ s: 'completed', ts: 1 }],
    doneAt: 9,
    ver: 4,
    upd: 8,
    created: 1,
    createdBy: 'u1',
    actualStart: 2,
    ts: 1,
    by: 'u1',
    pending: true,
    del: false,
  };
  const copy = duplicateTask(source) as Record<string, unknown>;

  it('copies what a person set, with a fresh title, status and checklist', () => {
    expect(copy).toMatchObject({
      title: 'Book band (copy)',
      status: 'not_started',
      priority: 'high',
      parentId: 'ta0',
      activityId: 'a1',
      ownerId: 'u1',
      memberIds: ['u2'],
      deps: ['ta9'],
      due: 5,
      reminders: [60],
      recur: { everyDays: 7 },
      proof: 'photo',
      needsApproval: true,
      assignments: [{ id: 'as1', userId: 'u2', text: 'x', status: 'completed' }],
    });
    expect(copy.checklist).toEqual([{ id: expect.stringMatching(/^c/), text: 'Call' }]);
    expect((copy.checklist as { id: string }[])[0]!.id).not.toBe('c1');
  });

  it('carries nothing the service keeps, and no proof or notes of the old work', () => {
    for (const field of [
      'id',
      'progress',
      'proofIds',
      'proofNote',
      'statusNote',
      'blockedReason',
      'history',
      'doneAt',
      'ver',
      'upd',
      'created',
      'createdBy',
      'actualStart',
      'ts',
      'by',
      'pending',
      'del',
    ]) {
      expect(copy).not.toHaveProperty(field);
    }
  });

  it('does not share lists with the source', () => {
    (copy.memberIds as string[]).push('u3');
    expect(source.memberIds).toEqual(['u2']);
  });

  it('keeps the title of a copy within the limit of a text, cutting the source title, never an emoji', () => {
    const longest = '🎉'.repeat(TEXT_LIMITS.recordText);
    const title = duplicateTask({ ...source, title: longest }).title;
    expect(Array.from(title)).toHaveLength(TEXT_LIMITS.recordText);
    expect(title.endsWith('🎉 (copy)')).toBe(true);
  });
});

describe('dependencies', () => {
  // c waits on b, b waits on a; d is free; a names d already.
  const s = makeState({
    task: [
      { id: 'a', deps: ['d'] },
      { id: 'b', deps: ['a'] },
      { id: 'c', deps: ['b'] },
      { id: 'd' },
      { id: 'e' },
      { id: 'x', del: true },
    ],
  });

  it('never offers the task itself, its current dependencies or anything waiting on it', () => {
    expect(dependencyCandidates(s, s.task.a!).list.map((t) => t.id)).toEqual(['e']);
    expect(dependencyCandidates(s, s.task.c!).list.map((t) => t.id)).toEqual(['a', 'd', 'e']);
  });

  it('lists the waiting tasks, and words the line by their number', () => {
    expect(waitingTasks(s, 'a').map((t) => t.id)).toEqual(['b', 'c']);
    expect(dependantsLine(waitingTasks(s, 'b'))).toBe('⤵ 1 task waits on this: c');
    const seven = Array.from({ length: 7 }, (_, i) => ({ id: `t${i}`, title: `T${i}` }));
    expect(dependantsLine(seven)).toBe('⤵ 7 tasks wait on this: T0, T1, T2, T3, T4…');
    expect(dependantsLine([])).toBe('');
  });

  it('stays finite on a cycle and never lists the task as waiting on itself', () => {
    const loop = makeState({
      task: [
        { id: 'p', deps: ['q'] },
        { id: 'q', deps: ['p'] },
      ],
    });
    expect(waitingTasks(loop, 'p').map((t) => t.id)).toEqual(['q']);
    expect(dependencyCandidates(loop, loop.task.p!).list).toEqual([]);
  });
});

describe('typed numbers', () => {
  it.each([
    ['60, abc, -5, 30', [60, 30]],
    ['', []],
    [' 15 ,0, 1e2', [15, 100]],
  ])('reminders %j', (text, expected) => {
    expect(parseReminders(text)).toEqual(expected);
  });

  it('shows the task’s reminders, else the policy’s, else 1440 and 120', () => {
    const s = makeState();
    expect(remindersText(s, { id: 't', title: 't' })).toBe('1440, 120');
    expect(
      remindersText({ ...s, meta: { ...s.meta, policy: { defaultReminders: [30] } } }, { id: 't', title: 't' }),
    ).toBe('30');
    expect(remindersText(s, { id: 't', title: 't', reminders: [] })).toBe('');
  });

  it.each([
    ['', 60],
    ['0', 60],
    ['45', 45],
  ])('estimate %j is %i', (text, expected) => {
    expect(parseEstimate(text)).toBe(expected);
  });

  it.each([
    ['', null],
    ['0', null],
    ['3', { everyDays: 3 }],
  ])('repeat %j', (text, expected) => {
    expect(parseRepeat(text)).toEqual(expected);
  });
});
