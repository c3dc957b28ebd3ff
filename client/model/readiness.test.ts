import { describe, expect, it } from 'vitest';
import { computeReadiness } from './readiness';
import { makeState, T0, task } from '../testing/state';
import type { EventState, ReadinessFactor, RiskRecord, TaskRecord, VendorRecord } from './types';

const HOUR = 3_600_000;
const DAY = 24 * HOUR;

const factor = (state: EventState, label: RegExp | string, t = T0): ReadinessFactor | undefined =>
  computeReadiness(state, t).factors.find((f) => (typeof label === 'string' ? f.label === label : label.test(f.label)));
const many = (n: number, fields: (i: number) => Partial<TaskRecord>) =>
  Array.from({ length: n }, (_, i) => task(`ta${i}`, { ownerId: 'u', ...fields(i) }));

describe('computeReadiness', () => {
  it.each([
    ['no tasks', []],
    ['only cancelled tasks', [task('ta1', { status: 'cancelled' })]],
    ['only subtasks', [task('ta1', { parentId: 'taGone' })]],
  ])('reports "No tasks yet" for %s', (_, tasks) => {
    expect(computeReadiness(makeState({ task: tasks }), T0)).toEqual({
      score: 0,
      state: 'needs_attention',
      label: 'Needs Attention',
      expected: 0,
      factors: [
        {
          label: 'No tasks yet',
          effect: 0,
          detail: 'Add activities and tasks, or start from a template.',
          kind: 'warn',
        },
      ],
    });
  });

  it('explains a healthy event with the factors in order', () => {
    const state = makeState({
      task: [
        task('ta1', { ownerId: 'u', status: 'completed', due: T0 - DAY }),
        task('ta2', { ownerId: 'u', status: 'in_progress', due: T0 + 5 * DAY }),
      ],
    });
    expect(computeReadiness(state, T0)).toEqual({
      score: 70,
      state: 'on_track',
      label: 'On Track',
      expected: 50,
      factors: [
        {
          label: 'Work completed',
          effect: 0,
          detail: '70% of weighted work is done (critical and urgent tasks count more).',
          kind: 'good',
        },
        {
          label: 'Against plan',
          effect: 0,
          detail: 'About 50% of tasks were due by now; you are keeping pace.',
          kind: 'good',
        },
        { label: 'Nothing overdue or blocked', effect: 0, detail: 'Good shape on deadlines.', kind: 'good' },
      ],
    });
  });

  it('says how far behind plan the work is', () => {
    const state = makeState({
      task: [
        task('ta1', { ownerId: 'u', due: T0 - DAY, status: 'awaiting_approval' }),
        task('ta2', { ownerId: 'u', due: T0 + DAY, status: 'in_progress' }),
        task('ta3', { ownerId: 'u', due: T0 + 9 * DAY }),
      ],
    });
    // W = (90 + 40 + 0) / 3 = 43.33, E = 33: keeping pace.
    expect(factor(state, 'Against plan')?.kind).toBe('good');
    const behind = makeState({ task: many(4, (i) => ({ due: i < 3 ? T0 : T0 + DAY, status: 'in_progress' })) });
    // W = 40, E = 75, G = 35.
    expect(factor(behind, 'Against plan')).toMatchObject({
      detail: 'By now about 75% of tasks were due; you are 35 points behind.',
      kind: 'bad',
    });
    expect(computeReadiness(behind, T0).state).toBe('at_risk');
  });

  it('leaves "Against plan" out when nothing dated was due', () => {
    const state = makeState({ task: [task('ta1', { ownerId: 'u', due: T0 + 1 })] });
    expect(factor(state, 'Against plan')).toBeUndefined();
  });

  it.each([
    ['ten ordinary overdue tasks cost 25, not 30', many(10, () => ({ due: T0 - 1 })), -25],
    ['five critical overdue tasks cost 25', many(5, () => ({ due: T0 - 1, critical: true })), -25],
    ['one ordinary overdue task costs 3', many(1, () => ({ due: T0 - 1 })), -3],
  ])('%s', (_, tasks, effect) => {
    const overdue = factor(makeState({ task: tasks }), /overdue$/);
    expect(overdue?.effect).toBe(effect);
    expect(overdue?.ids).toEqual(tasks.map((t) => t.id));
  });

  it('lists the first four overdue titles and judges by criticality', () => {
    const tasks = many(5, () => ({ due: T0 - 1 }));
    expect(factor(makeState({ task: tasks }), /overdue$/)).toMatchObject({
      label: '5 overdue',
      detail: 'ta0, ta1, ta2, ta3',
      kind: 'bad',
    });
    const one = makeState({
      meta: { start: T0 + 60 * DAY },
      task: [
        task('ta1', { ownerId: 'u', due: T0 - 1, status: 'in_progress' }),
        task('ta2', { ownerId: 'u', status: 'completed', due: T0 + DAY }),
      ],
    });
    expect(computeReadiness(one, T0).state).toBe('needs_attention');
    const critical = makeState({
      meta: { start: T0 + 60 * DAY },
      task: [
        task('ta1', { ownerId: 'u', due: T0 - 1, critical: true }),
        task('ta2', { ownerId: 'u', status: 'completed', due: T0 + DAY }),
      ],
    });
    expect(computeReadiness(critical, T0).state).toBe('at_risk');
  });

  it('caps blocked tasks at 15 and names reasons of the first three', () => {
    const tasks = many(5, (i) => ({ status: 'blocked', blockedReason: i === 1 ? '' : `reason ${i}` }));
    expect(factor(makeState({ task: tasks }), /blocked$/)).toMatchObject({
      label: '5 blocked',
      effect: -15,
      detail: 'ta0 — reason 0; ta1; ta2 — reason 2',
      kind: 'bad',
    });
  });

  it('counts due-soon work from t up to but not including 48 hours, under half done', () => {
    const state = makeState({
      task: [
        task('taNow', { ownerId: 'u', due: T0 }),
        task('taEdge', { ownerId: 'u', due: T0 + 48 * HOUR }),
        task('taHalf', {
          ownerId: 'u',
          due: T0 + HOUR,
          checklist: [
            { id: 'c1', text: 'a', done: true },
            { id: 'c2', text: 'b' },
          ],
        }),
        task('taLast', { ownerId: 'u', due: T0 + 48 * HOUR - 1, status: 'pending' }),
      ],
    });
    expect(factor(state, /due within 48 hours/)).toMatchObject({
      label: '2 due within 48 hours, under half done',
      effect: -4,
      detail: 'taNow, taLast',
      ids: ['taNow', 'taLast'],
      kind: 'warn',
    });
    expect(factor(state, /overdue$/)).toBeUndefined();
  });

  it('caps approvals at 6 and unowned tasks at 8', () => {
    const state = makeState({
      task: [
        ...many(4, () => ({ status: 'awaiting_approval' })),
        ...Array.from({ length: 9 }, (_, i) => task(`taFree${i}`)),
        task('taFreeDone', { status: 'completed' }),
      ],
    });
    expect(factor(state, /awaiting approval/)).toMatchObject({
      label: '4 awaiting approval',
      effect: -6,
      detail: 'ta0, ta1, ta2',
    });
    expect(factor(state, /without an owner/)).toMatchObject({
      label: '9 without an owner',
      effect: -8,
      detail: 'Every task needs someone accountable.',
    });
  });

  describe('vendors', () => {
    const vendors: VendorRecord[] = [
      { id: 've1', name: 'Bloom', status: 'considering' },
      { id: 've2', name: 'Band', status: 'booked' },
      { id: 've3', name: 'Cake', status: 'confirmed' },
      { id: 've4', name: 'Old', status: 'cancelled' },
      { id: 've5', name: 'Gone', status: 'booked', del: true },
    ];
    const withStart = (start: number, list = vendors) =>
      makeState({ meta: { start, end: start + HOUR }, vendor: list, task: [task('ta1', { ownerId: 'u' })] });
    it.each([
      ['14 days away costs nothing', T0 + 14 * DAY, undefined],
      ['just under 14 days away', T0 + 14 * DAY - 1, -4],
      ['after the event began', T0 - DAY, -4],
    ])('%s', (_, start, effect) => {
      expect(factor(withStart(start), /not confirmed/)?.effect).toBe(effect);
    });
    it('names them all, singular for one', () => {
      expect(factor(withStart(T0), /not confirmed/)).toMatchObject({
        label: '2 vendors not confirmed',
        detail: 'Bloom, Band',
      });
      expect(factor(withStart(T0, vendors.slice(1, 2)), /not confirmed/)?.label).toBe('1 vendor not confirmed');
      expect(factor(withStart(T0, vendors.slice(1, 2)), /not confirmed/)?.ids).toBeUndefined();
    });
  });

  it.each([
    [90, -2, '1 h 30 min'],
    [30 * 60, -12, '30 h'],
  ])('a critical path %s minutes late costs %s', (minutesLate, effect, text) => {
    const state = makeState({
      task: [
        task('taA', { ownerId: 'u', estMins: 60 }),
        task('taB', { ownerId: 'u', deps: ['taA'], estMins: 60, due: T0 + 2 * HOUR - minutesLate * 60_000 }),
      ],
    });
    expect(factor(state, 'Critical path runs late')).toEqual({
      label: 'Critical path runs late',
      effect,
      detail: `The longest chain of dependent work finishes about ${text} after it is needed.`,
      ids: ['taA', 'taB'],
      kind: 'bad',
    });
    expect(computeReadiness(state, T0).state).toBe('at_risk');
  });

  it('charges 3 per unplanned high risk without a cap, never below 0', () => {
    const risk = (i: number, fields: Partial<RiskRecord> = {}): RiskRecord => ({
      id: `ri${i}`,
      title: `Risk ${i}`,
      status: 'monitoring',
      impact: 'high',
      probability: 'medium',
      ...fields,
    });
    const others = [
      risk(90, { probability: 'low' }),
      risk(91, { mitigation: 'Tent' }),
      risk(92, { status: 'mitigated' }),
      risk(93, { impact: 'medium' }),
    ];
    const four = makeState({
      risk: [...[0, 1, 2, 3].map((i) => risk(i)), ...others],
      task: [task('ta1', { ownerId: 'u', status: 'completed' })],
    });
    expect(factor(four, /plan B/)).toMatchObject({
      label: '4 high risk without a plan B',
      effect: -12,
      detail: 'Risk 0, Risk 1, Risk 2, Risk 3',
    });
    expect(computeReadiness(four, T0).score).toBe(88);
    const twenty = makeState({
      risk: Array.from({ length: 20 }, (_, i) => risk(i)),
      task: [task('ta1', { ownerId: 'u' })],
    });
    expect(factor(twenty, /plan B/)?.effect).toBe(-60);
    expect(computeReadiness(twenty, T0).score).toBe(0);
  });

  it.each([
    ['one day away with 79 is at risk', 79, DAY, 'at_risk'],
    ['one day away with 80 is on track', 80, DAY, 'on_track'],
    ['ten days away with 59 needs attention', 59, 10 * DAY, 'needs_attention'],
    ['twenty days away with 59 is on track', 59, 20 * DAY, 'on_track'],
  ])('%s', (_, score, away, expected) => {
    // Two tasks, one completed, one with an explicit progress: W = (100 + p) / 2.
    const state = makeState({
      meta: { start: T0 + away, end: T0 + away + HOUR },
      task: [
        task('ta1', { ownerId: 'u', status: 'completed' }),
        task('ta2', { ownerId: 'u', progress: 2 * score - 100 }),
      ],
    });
    const report = computeReadiness(state, T0);
    expect(report.score).toBe(score);
    expect(report.state).toBe(expected);
  });

  it('rounds the final score halves upward', () => {
    // Progress 100, 0 and 1 weighted 1, 1 and 2: (100 + 0 + 2) / 4 = 25.5.
    const state = makeState({
      task: [
        task('ta1', { ownerId: 'u', status: 'completed' }),
        task('ta2', { ownerId: 'u' }),
        task('ta3', { ownerId: 'u', progress: 1, priority: 'urgent' }),
      ],
    });
    expect(computeReadiness(state, T0).score).toBe(26);
  });

  it('puts "Nothing overdue or blocked" last, and only when both lists are empty', () => {
    const state = makeState({
      task: [task('ta1', { status: 'awaiting_approval' })],
      risk: [{ id: 'ri1', title: 'Rain', status: 'monitoring', impact: 'high' }],
    });
    const labels = computeReadiness(state, T0).factors.map((f) => f.label);
    expect(labels).toEqual([
      'Work completed',
      '1 awaiting approval',
      '1 without an owner',
      '1 high risk without a plan B',
      'Nothing overdue or blocked',
    ]);
    const blocked = makeState({ task: [task('ta1', { status: 'blocked' })] });
    expect(computeReadiness(blocked, T0).factors.map((f) => f.label)).not.toContain('Nothing overdue or blocked');
  });
});
