import { canWorkItem, delayText, isLateItem, runAction } from '../../model';
import { describe, expect, test } from 'vitest';
import type { MemberRecord, ScheduleItem } from '../../model';
import { rowClass, runSheetEntries, runViewItems, statusChip } from './runSheet';

const MIN = 60_000;
const T0 = Date.UTC(2027, 5, 12, 10, 0); // a Saturday, 10:00 UTC
const item = (id: string, start: number, more: Partial<ScheduleItem> = {}): ScheduleItem => ({
  id,
  title: id,
  start,
  status: 'planned',
  kind: 'run',
  ...more,
});

describe('late test', () => {
  test.each([
    ['planned, started 4 min ago', item('a', T0 - 4 * MIN), false],
    ['planned, started 6 min ago', item('a', T0 - 6 * MIN), true],
    ['planned, exactly 5 min ago', item('a', T0 - 5 * MIN), false],
    ['late by the service, in the future', item('a', T0 + 60 * MIN, { status: 'late' }), true],
    ['live long past its start', item('a', T0 - 90 * MIN, { status: 'live' }), false],
    ['cancelled long past its start', item('a', T0 - 90 * MIN, { status: 'cancelled' }), false],
  ])('%s', (_name, it, late) => expect(isLateItem(it, T0)).toBe(late));

  test('a started item is live, not late, whatever its start', () => {
    const started = item('a', T0 - 60 * MIN, { status: 'live' });
    expect(rowClass(started, isLateItem(started, T0))).toBe('run live');
    expect(statusChip(started, false).text).toBe('● Live');
  });
});

describe('run view and the now line', () => {
  test('items of other kinds show only on the event day (device zone)', () => {
    const dayBefore = item('m1', T0 - 24 * 60 * MIN, { kind: 'meeting' });
    const onDay = item('m2', T0 + 30 * MIN, { kind: 'meeting' });
    const runEarlier = item('r1', T0 - 48 * 60 * MIN);
    expect(runViewItems([runEarlier, dayBefore, onDay], T0).map((i) => i.id)).toEqual(['r1', 'm2']);
  });

  const kinds = (list: ScheduleItem[], now: number) =>
    runSheetEntries(list, now).map((e) =>
      e.type === 'item' ? e.item.id : e.type === 'now' ? `now${e.labelled ? '' : '-'}` : 'day',
    );

  test.each([
    ['every item in the future: the now line first', [item('a', T0 + MIN), item('b', T0 + 2 * MIN)], ['now', 'a', 'b']],
    [
      'every item in the past: a closing line without label',
      [item('a', T0 - 2 * MIN), item('b', T0 - MIN)],
      ['a', 'b', 'now-'],
    ],
    ['between items', [item('a', T0 - MIN), item('b', T0 + MIN), item('c', T0 + 2 * MIN)], ['a', 'now', 'b', 'c']],
    ['an item starting exactly now is not later than now', [item('a', T0), item('b', T0 + MIN)], ['a', 'now', 'b']],
    ['empty', [], []],
  ])('%s', (_name, list, expected) => expect(kinds(list, T0)).toEqual(expected));

  test('date headers only when the items span two days', () => {
    const oneDay = [item('a', T0 + MIN), item('b', T0 + 60 * MIN)];
    expect(kinds(oneDay, T0 - 60 * MIN)).toEqual(['now', 'a', 'b']);
    const twoDays = [item('a', T0 + MIN), item('b', T0 + 60 * MIN), item('c', T0 + 24 * 60 * MIN)];
    expect(kinds(twoDays, T0 + 30 * MIN)).toEqual(['day', 'a', 'now', 'b', 'day', 'c']);
  });
});

describe('status chip, buttons and rights', () => {
  test.each([
    ['done', item('a', T0, { status: 'done' }), false, '✓ Done', 'chip ok', null],
    ['live', item('a', T0, { status: 'live' }), false, '● Live', 'chip ok', 'Done'],
    ['late', item('a', T0, { status: 'late' }), true, '⏰ Late', 'chip bad', 'Start'],
    ['cancelled', item('a', T0, { status: 'cancelled' }), false, 'Cancelled', 'chip', 'Start'],
    ['planned', item('a', T0), false, 'Planned', 'chip', 'Start'],
  ])('%s', (_name, it, late, text, cls, action) => {
    expect(statusChip(it, late)).toEqual({ text, cls });
    expect(runAction(it)?.label ?? null).toBe(action);
  });

  const member = (userId: string, role: MemberRecord['role']): MemberRecord => ({ id: userId, userId, role });
  test.each([
    ['a coordinator', member('u1', 'coordinator'), true],
    ['the owner, a member', member('u2', 'member'), true],
    ['the owner, a vendor', member('u2', 'vendor'), true],
    ['another member', member('u3', 'member'), false],
    ['nobody', null, false],
  ])('%s may start or finish: %s', (_name, who, allowed) => {
    expect(canWorkItem(who, item('a', T0, { ownerId: 'u2' }))).toBe(allowed);
  });

  test.each([
    [20, '+20 min'],
    [-15, '-15 min'],
    [0, null],
    [null, null],
  ])('delay %s shows %s', (mins, text) => expect(delayText(mins)).toBe(text));
});
