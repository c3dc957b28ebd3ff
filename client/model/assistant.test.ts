import { describe, expect, it } from 'vitest';
import { answerQuestion, ASSISTANT_QUESTIONS, assistantRule, focusScore } from './assistant';
import { computeReadiness } from './readiness';
import { formatDateTime, formatTime } from './format';
import { makeState, T0, task } from '../testing/state';

const HOUR = 3_600_000;
const DAY = 24 * HOUR;

describe('assistantRule', () => {
  it.each([
    ['How late is the venue?', 'overdue'],
    ['Which template should I use?', 'overdue'],
    ['Can you translate this?', 'overdue'],
    ['Is anything BLOCKED?', 'blocked'],
    ['Are we already there?', 'readiness'],
    ['What needs my attention?', 'readiness'],
    ['Show me the longest chain of dependencies', 'before'],
    ['What do we need to happen first?', 'before'],
    ["What's on today's list", 'schedule'],
    ['todays plan', 'schedule'],
    ['Open the run sheet', 'schedule'],
    ['Who is too much busy', 'workload'],
    ['What will happen next?', 'changes'],
    ['Time to renew the lease', 'changes'],
    ['What is the longest chain?', 'critical'],
    ['Show the critical path', 'critical'],
    ['   ', 'focus'],
    ['Hello', 'focus'],
  ])('%j → %s', (question, rule) => {
    expect(assistantRule(question)).toBe(rule);
  });

  it('answers the eight suggested questions with their eight rules, in order', () => {
    expect(ASSISTANT_QUESTIONS.map(assistantRule)).toEqual([
      'focus',
      'overdue',
      'readiness',
      'blocked',
      'before',
      'schedule',
      'workload',
      'changes',
    ]);
  });
});

// A small plan: Catering waits on Menu, which waits on Budget; Venue is overdue.
function plan() {
  return makeState({
    member: [
      { userId: 'ann', name: 'Ann', role: 'admin' },
      { userId: 'bob', name: 'Bob', role: 'member' },
    ],
    activity: [
      { id: 'acFood', title: 'Food' },
      { id: 'acMusic', title: 'Music' },
    ],
    task: [
      task('venue', { title: 'Book venue', due: T0 - 2 * DAY, ownerId: 'bob', priority: 'high' }),
      task('budget', { title: 'Set budget', due: T0 - DAY, ownerId: 'ghost' }),
      task('menu', {
        title: 'Pick menu',
        status: 'in_progress',
        deps: ['budget'],
        activityId: 'acFood',
        ownerId: 'bob',
      }),
      task('cater', { title: 'Catering order', deps: ['menu', 'budget'], activityId: 'acFood', due: T0 + 3 * DAY }),
      task('band', { title: 'Band', status: 'blocked', blockedReason: 'No contract', activityId: 'acMusic' }),
      task('done', { title: 'Old overdue', due: T0 - 5 * DAY, status: 'completed' }),
    ],
  });
}

describe('answerQuestion', () => {
  it('lists overdue open tasks, oldest first, with their lines and ids', () => {
    const state = plan();
    const answer = answerQuestion(state, 'ann', 'How late is the venue?', T0);
    expect(answer).toEqual({
      text: '2 tasks are overdue.',
      ids: ['venue', 'budget'],
      bullets: [
        `Book venue — due ${formatDateTime(T0 - 2 * DAY)} · Bob`,
        `Set budget — due ${formatDateTime(T0 - DAY)} · `,
      ],
    });
    const one = makeState({ task: [task('a', { due: T0 - 1 })] });
    expect(answerQuestion(one, 'ann', 'overdue?', T0).text).toBe('1 task is overdue.');
    expect(answerQuestion(makeState(), 'ann', 'overdue?', T0)).toEqual({ text: 'Nothing is overdue. Well done.' });
  });

  it('lists blocked tasks with their reason or what they wait for', () => {
    const answer = answerQuestion(plan(), 'ann', 'Which tasks are blocked?', T0);
    expect(answer).toEqual({
      text: '3 tasks are blocked or waiting on another task.',
      ids: ['menu', 'cater', 'band'],
      bullets: [
        'Pick menu: waiting for Set budget',
        'Catering order: waiting for Pick menu, Set budget',
        'Band: No contract',
      ],
    });
    expect(answerQuestion(makeState(), 'ann', 'blocked', T0).text).toBe('Nothing is blocked.');
  });

  it('explains readiness by the factors that are not good, with at most 20 task ids', () => {
    const many = makeState({
      meta: { start: T0 + 2 * DAY },
      task: Array.from({ length: 30 }, (_, i) => task(`t${i}`, { due: T0 - HOUR })),
    });
    const report = computeReadiness(many, T0);
    const pulling = report.factors.filter((f) => f.kind !== 'good');
    const answer = answerQuestion(many, 'ann', 'What is putting the event at risk?', T0);
    expect(answer.text).toBe(`Readiness is ${report.score}% — ${report.label}. These are pulling it down:`);
    expect(answer.bullets).toHaveLength(pulling.length);
    expect(answer.bullets![0]).toBe(
      `${pulling[0].label}${pulling[0].effect ? ` (${pulling[0].effect})` : ''}: ${pulling[0].detail}`,
    );
    expect(answer.ids).toHaveLength(20);
  });

  it('walks what must finish before a task, prerequisites first, each once even in a cycle', () => {
    expect(answerQuestion(plan(), 'ann', 'What needs to happen before catering can proceed?', T0)).toMatchObject({
      text: 'Before "Catering order", these must be finished:',
      ids: ['budget', 'menu'],
    });
    const cycle = makeState({
      task: [task('a', { title: 'Alpha', deps: ['b'] }), task('b', { deps: ['c'] }), task('c', { deps: ['a', 'b'] })],
    });
    expect(answerQuestion(cycle, 'ann', 'before alpha', T0).ids).toEqual(['c', 'b']);
    const doneFirst = makeState({
      task: [task('a', { title: 'Alpha', deps: ['b'] }), task('b', { status: 'completed' })],
    });
    expect(answerQuestion(doneFirst, 'ann', 'before alpha', T0)).toEqual({
      text: '"Alpha" has nothing left to wait for.',
    });
  });

  it('finds the target through an activity, and gives up on the first matching activity without dependencies', () => {
    // "food" matches no task title: the Food activity's first task with a dependency is the target.
    expect(answerQuestion(plan(), 'ann', 'Before food?', T0).text).toBe('Before "Pick menu", these must be finished:');
    const state = makeState({
      activity: [
        { id: 'x1', title: 'Stage one' },
        { id: 'x2', title: 'Stage two' },
      ],
      task: [task('p', { activityId: 'x1' }), task('q', { activityId: 'x2', deps: ['p'] })],
    });
    expect(answerQuestion(state, 'ann', 'before stage', T0).text).toBe(
      'I could not find that task or activity. Try its exact name.',
    );
    expect(answerQuestion(state, 'ann', 'before it', T0).text).toBe(
      'I could not find that task or activity. Try its exact name.',
    );
  });

  it("builds today's schedule from items and due tasks in time order, items first at equal times", () => {
    const noon = new Date(T0).setHours(12, 0, 0, 0);
    const state = makeState({
      member: [{ userId: 'ann', name: 'Ann' }],
      schedule: [
        { id: 's1', title: 'Doors', start: noon, ownerId: 'ann' },
        { id: 's2', title: 'Soundcheck', start: noon - HOUR },
        { id: 's3', title: 'Dropped', start: noon, status: 'cancelled' },
        { id: 's4', title: 'Tomorrow', start: noon + DAY },
      ],
      task: [task('t1', { title: 'Print badges', due: noon }), task('t2', { due: noon, status: 'completed' })],
    });
    expect(answerQuestion(state, 'ann', "Prepare today's schedule.", T0)).toEqual({
      text: "Today's schedule:",
      bullets: [
        `${formatTime(noon - HOUR)} — Soundcheck`,
        `${formatTime(noon)} — Doors (Ann)`,
        `${formatTime(noon)} — Due: Print badges`,
      ],
    });
    expect(answerQuestion(makeState(), 'ann', 'agenda', T0).text).toBe('Nothing is scheduled for today.');
  });

  it('keeps the 15 newest changes of the last 24 hours', () => {
    const feed = Array.from({ length: 22 }, (_, i) => ({ ts: T0 - i * HOUR, summary: `change ${i}` }));
    const answer = answerQuestion(makeState(), 'ann', 'What changed today?', T0, feed);
    expect(answer.text).toBe('15 recent changes:');
    expect(answer.bullets).toEqual(feed.slice(0, 15).map((e) => e.summary));
    expect(answerQuestion(makeState(), 'ann', 'new?', T0, [{ ts: T0 - DAY, summary: 'old' }]).text).toBe(
      'No changes in the last 24 hours.',
    );
    expect(answerQuestion(makeState(), 'ann', 'new?', T0, [{ ts: T0 - HOUR, summary: 'x' }]).text).toBe(
      '1 recent changes:',
    );
  });

  it('names the critical path or says there is none', () => {
    expect(answerQuestion(plan(), 'ann', 'longest?', T0)).toMatchObject({
      text: 'The critical path (the longest chain of dependent work):',
      ids: ['budget', 'menu', 'cater'],
    });
    expect(answerQuestion(makeState({ task: [task('a')] }), 'ann', 'longest?', T0).text).toBe(
      'No dependency chains yet. Add dependencies to see the critical path.',
    );
  });

  it('puts my overdue and waited-on work first', () => {
    const answer = answerQuestion(plan(), 'bob', 'What should I work on today?', T0);
    expect(answer.text).toBe('Work on these first (overdue, critical and tasks others are waiting for come first):');
    expect(answer.ids).toEqual(['venue', 'menu']);
    expect(answer.bullets![1]).toBe('Pick menu · Bob · 1 task(s) wait on this');
    expect(answerQuestion(plan(), 'nobody', 'hi', T0).text).toBe(
      'You have nothing assigned right now. Check the Task Board for unowned tasks.',
    );
    expect(answerQuestion(makeState(), 'nobody', 'hi', T0).text).toBe(
      'No tasks yet. Start from a template or add an activity.',
    );
  });

  it('tells the workload rule when nobody is overloaded', () => {
    expect(answerQuestion(plan(), 'ann', 'Who is overloaded?', T0)).toEqual({
      text: 'Nobody looks overloaded right now.',
    });
  });

  it('is the same answer for the same state and question', () => {
    const state = plan();
    const before = JSON.stringify(state);
    for (const q of ASSISTANT_QUESTIONS)
      expect(answerQuestion(state, 'bob', q, T0)).toEqual(answerQuestion(state, 'bob', q, T0));
    expect(JSON.stringify(state)).toBe(before);
  });
});

describe('focusScore', () => {
  it.each([
    [
      'overdue critical urgent, two dependents, due 3 days ago',
      { due: T0 - 3 * DAY, critical: true, priority: 'urgent' },
      2,
      121,
    ],
    ['no priority counts as normal, no due', {}, 0, 3],
    ['unknown priority counts as normal', { priority: 'constructor' }, 0, 3],
    ['low, due in 4 days', { priority: 'low', due: T0 + 4 * DAY }, 0, 12],
    ['due in 20 days adds nothing', { priority: 'low', due: T0 + 20 * DAY }, 0, 0],
    ['dependents cap at 20', { priority: 'low' }, 9, 20],
  ] as const)('%s', (_, fields, dependents, score) => {
    const state = makeState({ task: [task('t', fields as object)] });
    expect(focusScore(state, state.task.t, T0, dependents)).toBeCloseTo(score);
  });

  it('takes 30 off while a dependency is open', () => {
    const state = makeState({ task: [task('a', { priority: 'low', deps: ['b'] }), task('b')] });
    expect(focusScore(state, state.task.a, T0, 0)).toBe(-30);
  });
});
