import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { findConflicts, workloadConflicts } from './conflicts';
import { makeState, T0, task } from '../testing/state';
import type { EventState, PlanConflict, ScheduleItem, TaskRecord } from './types';

const MIN = 60_000;
const HOUR = 60 * MIN;
const DAY = 24 * HOUR;
// T0 is Mon Jun 01 2026 12:00 UTC; tests run in UTC unless they say otherwise.
const plain = (text: string) => text.replace(/\u202f/g, ' ');
const ofKind = (state: EventState, kind: PlanConflict['kind'], t = T0) =>
  findConflicts(state, t)
    .filter((c) => c.kind === kind)
    .map((c) => ({ ...c, text: plain(c.text), why: plain(c.why) }));

beforeEach(() => vi.useFakeTimers({ now: T0, toFake: ['Date'] }));
afterEach(() => vi.useRealTimers());

describe('task checks', () => {
  it('finds a task due before the open task it waits for', () => {
    const state = makeState({
      task: [
        task('taP', { title: 'Book venue', ownerId: 'u', due: T0 + 2 * DAY }),
        task('taT', {
          title: 'Send invites',
          ownerId: 'u',
          due: T0 + DAY,
          deps: ['taP', 'taDone', 'taNoDue', 'taMissing'],
        }),
        task('taDone', { ownerId: 'u', due: T0 + 3 * DAY, status: 'completed' }),
        task('taNoDue', { ownerId: 'u' }),
      ],
    });
    expect(ofKind(state, 'order')).toEqual([
      {
        kind: 'order',
        level: 'bad',
        text: '"Send invites" is due before the task it waits for',
        why: '"Book venue" is due Jun 3, 12:00 PM but "Send invites" is due Jun 2, 12:00 PM.',
        ids: ['taT', 'taP'],
      },
    ]);
  });

  it('finds a window shorter than the estimate, only with start, due and estimate', () => {
    const start = Date.UTC(2026, 5, 2, 10);
    const state = makeState({
      task: [
        task('taT', { title: 'Sound check', ownerId: 'u', start, due: start + HOUR, estMins: 120 }),
        task('taNoStart', { ownerId: 'u', due: start + HOUR, estMins: 120 }),
        task('taNoEst', { ownerId: 'u', start, due: start + HOUR }),
        task('taFits', { ownerId: 'u', start, due: start + HOUR, estMins: 60 }),
      ],
    });
    expect(ofKind(state, 'time')).toEqual([
      {
        kind: 'time',
        level: 'warn',
        text: 'Not enough time for "Sound check"',
        why: 'It needs about 2 h but the window is 1 h.',
        ids: ['taT'],
      },
    ]);
  });

  it.each<[string, Partial<TaskRecord>, boolean]>([
    ['Book band', { due: 7 * DAY }, true],
    ['Send Thank-you cards', { due: 7 * DAY }, false],
    ['Return rentals', { due: 7 * DAY }, false],
    ['Reconciliation of costs', { due: 7 * DAY }, false],
    ['Book band', { due: 7 * DAY, parentId: 'taX' }, false],
    ['Book band', { due: 31 * DAY }, false],
    ['Book band', { due: 7 * DAY, status: 'completed' }, false],
    ['Book band', { due: -HOUR }, false],
  ])('"%s" due %o after the end: finding %s', (title, fields, expected) => {
    const meta = { start: T0, end: T0 + 6 * HOUR };
    const state = makeState({
      meta,
      task: [task('taT', { title, ownerId: 'u', ...fields, due: meta.end + fields.due! })],
    });
    expect(ofKind(state, 'after').length).toBe(expected ? 1 : 0);
  });

  it('words the after-event finding', () => {
    const state = makeState({
      meta: { start: T0, end: T0 + HOUR },
      task: [task('taT', { title: 'Book band', ownerId: 'u', due: T0 + DAY })],
    });
    expect(ofKind(state, 'after')).toEqual([
      {
        kind: 'after',
        level: 'info',
        text: '"Book band" is due after the event',
        why: 'Check whether it must happen before the event starts.',
        ids: ['taT'],
      },
    ]);
  });
});

describe('a task checked again in a later state', () => {
  // The store keeps an unchanged task's record from state to state, while what it waits for,
  // the event's dates or the device's zone may change around it.
  const waiting = task('taT', { title: 'Send invites', ownerId: 'u', due: T0 + DAY, deps: ['taP'] });
  const before = task('taP', { title: 'Book venue', ownerId: 'u', due: T0 + 2 * DAY });
  const meta = { start: T0 + 3 * DAY, end: T0 + 3 * DAY + HOUR };
  const first = () => makeState({ meta, task: [waiting, before] });

  it.each<[string, () => EventState, PlanConflict['kind'], string[]]>([
    [
      'the task it waits for is done',
      () => makeState({ meta, task: [waiting, { ...before, status: 'completed' }] }),
      'order',
      [],
    ],
    [
      'the task it waits for moves earlier',
      () => makeState({ meta, task: [waiting, { ...before, due: T0 }] }),
      'order',
      [],
    ],
    [
      'the event moves before the due time',
      () => makeState({ meta: { start: T0, end: T0 + HOUR }, task: [waiting, before] }),
      'after',
      ['taT', 'taP'],
    ],
  ])('finds what changes when %s', (_, later, kind, ids) => {
    findConflicts(first());
    expect(ofKind(later(), kind).flatMap((c) => c.ids!.slice(0, 1))).toEqual(ids);
  });

  it('words its findings in the zone the device is in now', () => {
    expect(ofKind(first(), 'order')[0]!.why).toContain('Jun 3, 12:00 PM');
    const zone = process.env.TZ;
    process.env.TZ = 'America/New_York';
    try {
      expect(ofKind(first(), 'order')[0]!.why).toContain('Jun 3, 8:00 AM');
    } finally {
      process.env.TZ = zone;
    }
  });
});

describe('owner checks', () => {
  const owned = (owner: string, n: number, due: (i: number) => number | undefined, prefix = owner) =>
    Array.from({ length: n }, (_, i) => task(`ta${prefix}${i}`, { ownerId: owner, due: due(i) }));

  it('finds six tasks due on one local day, listing all open tasks of the owner', () => {
    const day = Date.UTC(2026, 0, 5, 9); // Mon Jan 05 2026
    const tasks = [...owned('ann', 6, (i) => day + i * HOUR), ...owned('ann', 2, () => day + 3 * DAY, 'annLater')];
    const state = makeState({ member: [{ userId: 'ann', name: 'Ann' }], task: tasks });
    expect(ofKind(state, 'load')).toEqual([
      {
        kind: 'load',
        level: 'warn',
        text: 'Ann has 6 tasks due on Mon Jan 05',
        why: 'Consider spreading them out or adding a helper.',
        userId: 'ann',
        ids: tasks.map((t) => t.id),
      },
    ]);
    expect(ofKind(makeState({ task: owned('ann', 5, () => day) }), 'load')).toEqual([]);
  });

  it('groups by the device-local day', () => {
    // 03:00 UTC on Jan 6 is still Jan 5 in New York.
    const tasks = [
      ...owned('ann', 3, () => Date.UTC(2026, 0, 5, 20)),
      ...owned('ann', 3, () => Date.UTC(2026, 0, 6, 3), 'late'),
    ];
    const zone = process.env.TZ;
    process.env.TZ = 'America/New_York';
    try {
      expect(ofKind(makeState({ task: tasks }), 'load')[0]?.text).toBe('Someone has 6 tasks due on Mon Jan 05');
    } finally {
      process.env.TZ = zone;
    }
    expect(ofKind(makeState({ task: tasks }), 'load')).toEqual([]);
  });

  it('breaks a tie between busy days by the first task in map order', () => {
    const tasks = [
      ...owned('ann', 6, () => Date.UTC(2026, 0, 7, 9)),
      ...owned('ann', 6, () => Date.UTC(2026, 0, 5, 9), 'b'),
    ];
    expect(ofKind(makeState({ task: tasks }), 'load')[0].text).toBe('Someone has 6 tasks due on Wed Jan 07');
  });

  it.each([
    [14, 13, ['ann']],
    [13, 13, ['ann', 'bob']],
    [11, 11, []],
  ])('with %s and %s open tasks the most loaded get the info finding: %o', (a, b, who) => {
    const state = makeState({ task: [...owned('ann', a, () => undefined), ...owned('bob', b, () => undefined)] });
    const found = ofKind(state, 'load');
    expect(found.map((c) => c.userId)).toEqual(who);
    if (found.length)
      expect(found[0]).toEqual({
        kind: 'load',
        level: 'info',
        text: `Someone owns ${a} open tasks`,
        why: 'The most of anyone on the team; check they have help.',
        userId: 'ann',
      });
  });

  it('finds tasks due while the owner is away, both ends included', () => {
    const from = Date.UTC(2026, 5, 1, 0);
    const to = Date.UTC(2026, 5, 3, 23, 59);
    const state = makeState({
      member: [{ userId: 'ann', name: 'Ann', away: { from, to } }],
      task: [
        task('taIn', { ownerId: 'ann', due: to }),
        task('taFrom', { ownerId: 'ann', due: from }),
        task('taOut', { ownerId: 'ann', due: to + 1 }),
        task('taDone', { ownerId: 'ann', due: to, status: 'completed' }),
      ],
    });
    expect(ofKind(state, 'away')).toEqual([
      {
        kind: 'away',
        level: 'warn',
        text: 'Ann is away while 2 of their tasks are due',
        why: 'Away Jun 1, 12:00 AM – Jun 3, 11:59 PM. Use Hand Over to pass them on.',
        userId: 'ann',
        ids: ['taIn', 'taFrom'],
      },
    ]);
  });
});

describe('schedule clashes', () => {
  const at = (h: number, m = 0) => Date.UTC(2026, 5, 6, h, m);
  const item = (id: string, fields: Partial<ScheduleItem>): ScheduleItem => ({
    id,
    title: id,
    start: at(9),
    ownerId: 'ann',
    ...fields,
  });
  it.each<[string, ScheduleItem[], string[][]]>([
    [
      'overlapping items clash',
      [item('scA', { end: at(10) }), item('scB', { start: at(9, 30), end: at(9, 45) })],
      [['scA', 'scB']],
    ],
    ['back to back items do not', [item('scA', { end: at(10) }), item('scB', { start: at(10), end: at(11) })], []],
    [
      'an item without end blocks 30 minutes',
      [item('scA', {}), item('scB', { start: at(9, 29), end: at(9, 30) }), item('scC', { start: at(9, 30) })],
      [['scA', 'scB']],
    ],
    [
      'cancelled items never clash',
      [item('scA', { end: at(10) }), item('scB', { start: at(9, 30), status: 'cancelled' })],
      [],
    ],
    [
      'other owners do not clash',
      [item('scA', { end: at(10) }), item('scB', { start: at(9, 30), ownerId: 'bob' })],
      [],
    ],
    [
      'items are sorted by start first',
      [item('scB', { start: at(9, 30) }), item('scA', { end: at(12) })],
      [['scA', 'scB']],
    ],
    [
      'a long item clashes past an item of someone else',
      [item('scA', { end: at(12) }), item('scX', { start: at(10), ownerId: 'bob' }), item('scB', { start: at(11) })],
      [['scA', 'scB']],
    ],
  ])('%s', (_, schedule, pairs) => {
    expect(ofKind(makeState({ schedule }), 'clash').map((c) => c.ids)).toEqual(pairs);
  });
  it('words the clash with the second start time', () => {
    const state = makeState({
      member: [{ userId: 'ann', name: 'Ann' }],
      schedule: [item('scA', { title: 'Photos', end: at(10) }), item('scB', { title: 'Toasts', start: at(9, 30) })],
    });
    expect(ofKind(state, 'clash')[0]).toMatchObject({
      text: 'Ann is booked twice',
      why: '"Photos" and "Toasts" overlap at 9:30 AM.',
    });
  });
});

describe('seating hint', () => {
  it.each<[string, TaskRecord[], boolean]>([
    ['names both tasks', [task('taS', { title: 'Seating chart' }), task('taG', { title: 'Final guest count' })], true],
    [
      'is gone once the dependency exists',
      [task('taS', { title: 'Seating chart', deps: ['taG'] }), task('taG', { title: 'Final guest count' })],
      false,
    ],
    [
      'ignores a title that matches both',
      [task('taS', { title: 'Guest list and seating plan' }), task('taG', { title: 'Guest count' })],
      false,
    ],
    [
      'needs an open task',
      [
        task('taS', { title: 'Seating chart', status: 'completed' }),
        task('taG', { title: 'Guest List', status: 'completed' }),
      ],
      false,
    ],
  ])('%s', (_, tasks, expected) => {
    const found = ofKind(makeState({ task: tasks.map((t) => ({ ...t, ownerId: 'u' })) }), 'dep');
    expect(found.length).toBe(expected ? 1 : 0);
    if (expected) {
      expect(found[0]).toEqual({
        kind: 'dep',
        level: 'info',
        text: '"Seating chart" may depend on "Final guest count"',
        why: 'Seating usually waits for the final guest numbers. Add the dependency so delays show up.',
        ids: ['taS', 'taG'],
      });
    }
  });
});

describe('unowned tasks due this week', () => {
  it.each([
    [[T0 - DAY, T0 + 3 * DAY, T0 + 7 * DAY, undefined], '2 tasks due this week have no owner', ['ta0', 'ta1']],
    [[T0 + 7 * DAY - 1], '1 task due this week has no owner', ['ta0']],
  ])('due %o', (dues, text, ids) => {
    const state = makeState({ task: dues.map((due, i) => task(`ta${i}`, { due })) });
    expect(ofKind(state, 'owner')).toEqual([
      { kind: 'owner', level: 'warn', text, why: 'Nobody will be reminded about them.', ids },
    ]);
  });
});

it('lists findings per task, then per owner, then event-wide', () => {
  const state = makeState({
    meta: { start: T0, end: T0 + HOUR },
    task: [
      task('taA', { title: 'Book band', due: T0 + DAY }),
      task('taB', { ownerId: 'ann', due: T0 - DAY, deps: ['taC'] }),
      task('taC', { ownerId: 'ann', due: T0 }),
    ],
    member: [{ userId: 'ann', name: 'Ann', away: { from: T0 - 2 * DAY, to: T0 + 2 * DAY } }],
  });
  expect(findConflicts(state, T0).map((c) => c.kind)).toEqual(['after', 'order', 'away', 'owner']);
});

it('the people findings alone are those of the full check, in its order', () => {
  const state = makeState({
    meta: { start: T0, end: T0 + HOUR },
    task: [
      ...Array.from({ length: 6 }, (_, i) => task(`taBusy${i}`, { ownerId: 'ann', due: T0 + DAY + i * HOUR })),
      ...Array.from({ length: 12 }, (_, i) => task(`taMany${i}`, { ownerId: 'bob', due: T0 + i * DAY })),
      task('taLate', { ownerId: 'bob', due: T0 - DAY, deps: ['taBusy0'] }),
      task('taNobody', { due: T0 + DAY }),
    ],
    member: [
      { userId: 'ann', name: 'Ann', away: { from: T0, to: T0 + 2 * DAY } },
      { userId: 'bob', name: 'Bob' },
    ],
  });
  const people = findConflicts(state, T0).filter((c) => c.kind === 'load' || c.kind === 'away');
  expect(people.map((c) => [c.kind, c.userId])).toEqual([
    ['load', 'ann'],
    ['away', 'ann'],
    ['load', 'bob'],
  ]);
  expect(workloadConflicts(state)).toEqual(people);
});
