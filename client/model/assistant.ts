// The assistant: fixed keyword rules over the event's own data, worked out on
// the device. The first rule whose keywords occur in the question answers.
import { criticalPath, dependenciesMet, dependentsLookup } from './criticalPath';
import { workloadConflicts } from './conflicts';
import { dateTimeFormatter, timeFormatter } from './format';
import { myOpenTaskLists } from './myDay';
import { taskStatusCounts } from './progress';
import { computeReadiness } from './readiness';
import { isNumber, isOpenTask, liveItems } from './records';
import { DAY_MS } from './tables';
import type { EventState, TaskRecord } from './types';

export interface AssistantAnswer {
  text: string;
  bullets?: string[];
  ids?: string[];
}

/** What the changes rule reads of an activity-feed entry. */
export interface AssistantFeedEntry {
  ts: number;
  summary: string;
}

export const ASSISTANT_QUESTIONS: readonly string[] = Object.freeze([
  'What should I work on today?',
  'Which tasks are overdue?',
  'What is putting the event at risk?',
  'Which tasks are blocked?',
  'What needs to happen before catering can proceed?',
  "Prepare today's schedule.",
  'Who is overloaded?',
  'What changed today?',
]);

type RuleName =
  'overdue' | 'blocked' | 'readiness' | 'before' | 'schedule' | 'workload' | 'changes' | 'critical' | 'focus';

const has = (q: string, words: string[]) => words.some((word) => q.includes(word));

// Matching is on substrings, so "late" also matches "template": the order below decides.
const RULES: [RuleName, (q: string) => boolean][] = [
  ['overdue', (q) => has(q, ['overdue', 'late'])],
  ['blocked', (q) => has(q, ['block'])],
  ['readiness', (q) => has(q, ['risk', 'wrong', 'worr', 'attention', 'ready'])],
  ['before', (q) => has(q, ['before', 'proceed', 'depend']) || /need.*happen/s.test(q)],
  ['schedule', (q) => has(q, ['schedule', 'agenda', 'run sheet']) || /today('|’)?s/.test(q)],
  ['workload', (q) => has(q, ['overload', 'busy', 'too much', 'workload'])],
  ['changes', (q) => has(q, ['chang', 'happen', 'new'])],
  ['critical', (q) => has(q, ['critical path', 'longest'])],
];

/** Which rule answers a question; exported for the rules' own table test. */
export function assistantRule(question: string): RuleName {
  const q = question.toLowerCase();
  return RULES.find(([, matches]) => matches(q))?.[0] ?? 'focus';
}

const CHANGES_LIMIT = 15;
const READINESS_IDS_LIMIT = 20;
const FOCUS_LIMIT = 5;
const PRIORITY_POINTS = new Map<unknown, number>([
  ['urgent', 15],
  ['high', 8],
  ['normal', 3],
  ['low', 0],
]);
const NORMAL_POINTS = 3;

interface Ask {
  state: EventState;
  me: string;
  question: string;
  now: number;
  feed: readonly AssistantFeedEntry[];
  bullet: (task: TaskRecord) => string;
}

export function answerQuestion(
  state: EventState,
  me: string,
  question: string,
  now: number = Date.now(),
  feed: readonly AssistantFeedEntry[] = [],
): AssistantAnswer {
  const ask: Ask = { state, me, question, now, feed, bullet: taskBullet(state) };
  return ANSWERS[assistantRule(question)](ask);
}

/** A task's line: title, due time in the event's zone, owner's name. */
function taskBullet(state: EventState): (task: TaskRecord) => string {
  const dateTime = dateTimeFormatter(state.meta.tz);
  return (task) => {
    let line = task.title;
    if (isNumber(task.due)) line += ` — due ${dateTime(task.due)}`;
    if (task.ownerId) line += ` · ${state.member[task.ownerId]?.name ?? ''}`;
    return line;
  };
}

const liveTask = (state: EventState, id: string) => {
  const task = state.task[id];
  return task && !task.del ? task : undefined;
};

const plural = (n: number, one: string, more: string) => (n === 1 ? one : more).replace('{n}', String(n));

const listed = (text: string, tasks: TaskRecord[], bullet: (task: TaskRecord) => string): AssistantAnswer => ({
  text,
  bullets: tasks.map(bullet),
  ids: tasks.map((task) => task.id),
});

const ANSWERS: Record<RuleName, (ask: Ask) => AssistantAnswer> = {
  overdue({ state, now, bullet }) {
    const tasks = liveItems(state.task)
      .filter((task) => isOpenTask(task) && isNumber(task.due) && task.due < now)
      .sort((a, b) => a.due! - b.due!);
    if (tasks.length === 0) return { text: 'Nothing is overdue. Well done.' };
    return listed(plural(tasks.length, '{n} task is overdue.', '{n} tasks are overdue.'), tasks, bullet);
  },

  blocked({ state }) {
    const tasks = liveItems(state.task).filter(
      (task) => task.status === 'blocked' || (isOpenTask(task) && !dependenciesMet(state, task)),
    );
    if (tasks.length === 0) return { text: 'Nothing is blocked.' };
    const waitingFor = (task: TaskRecord) =>
      (task.deps ?? [])
        .map((id) => liveTask(state, id)?.title)
        .filter((title): title is string => title !== undefined)
        .join(', ');
    return {
      text: plural(
        tasks.length,
        '{n} task is blocked or waiting on another task.',
        '{n} tasks are blocked or waiting on another task.',
      ),
      bullets: tasks.map((task) =>
        task.blockedReason ? `${task.title}: ${task.blockedReason}` : `${task.title}: waiting for ${waitingFor(task)}`,
      ),
      ids: tasks.map((task) => task.id),
    };
  },

  readiness({ state, now }) {
    const report = computeReadiness(state, now);
    const pulling = report.factors.filter((factor) => factor.kind !== 'good');
    const tail = pulling.length > 0 ? ' These are pulling it down:' : ' Nothing major is wrong.';
    return {
      text: `Readiness is ${report.score}% — ${report.label}.${tail}`,
      bullets: pulling.map(
        (factor) => `${factor.label}${factor.effect !== 0 ? ` (${factor.effect})` : ''}: ${factor.detail}`,
      ),
      ids: pulling.flatMap((factor) => factor.ids ?? []).slice(0, READINESS_IDS_LIMIT),
    };
  },

  before({ state, question, bullet }) {
    const target = beforeTarget(state, question);
    if (!target) return { text: 'I could not find that task or activity. Try its exact name.' };
    const open = prerequisites(state, target).filter(isOpenTask);
    if (open.length === 0) return { text: `"${target.title}" has nothing left to wait for.` };
    return listed(`Before "${target.title}", these must be finished:`, open, bullet);
  },

  schedule({ state, now }) {
    const from = new Date(now).setHours(0, 0, 0, 0);
    const to = from + DAY_MS;
    const time = timeFormatter(state.meta.tz);
    const inToday = (at: number | null | undefined): at is number => isNumber(at) && at >= from && at < to;
    // Items before tasks at equal instants: the sort is stable and items come first.
    const entries = [
      ...liveItems(state.schedule)
        .filter((item) => inToday(item.start) && item.status !== 'cancelled')
        .map((item) => ({
          at: item.start,
          line: `${time(item.start)} — ${item.title}${item.ownerId ? ` (${state.member[item.ownerId]?.name ?? ''})` : ''}`,
        })),
      ...liveItems(state.task)
        .filter((task) => isOpenTask(task) && inToday(task.due))
        .map((task) => ({ at: task.due!, line: `${time(task.due!)} — Due: ${task.title}` })),
    ].sort((a, b) => a.at - b.at);
    if (entries.length === 0) return { text: 'Nothing is scheduled for today.' };
    return { text: "Today's schedule:", bullets: entries.map((entry) => entry.line) };
  },

  workload({ state }) {
    const findings = workloadConflicts(state);
    if (findings.length === 0) return { text: 'Nobody looks overloaded right now.' };
    return { text: "Watch these people's workloads:", bullets: findings.map((c) => `${c.text}. ${c.why}`) };
  },

  changes({ feed, now }) {
    const recent = feed.filter((entry) => entry.ts > now - DAY_MS).slice(0, CHANGES_LIMIT);
    if (recent.length === 0) return { text: 'No changes in the last 24 hours.' };
    return { text: `${recent.length} recent changes:`, bullets: recent.map((entry) => entry.summary) };
  },

  critical({ state, now, bullet }) {
    const { path } = criticalPath(state, now);
    if (path.length === 0) return { text: 'No dependency chains yet. Add dependencies to see the critical path.' };
    return listed(
      'The critical path (the longest chain of dependent work):',
      path.map((id) => state.task[id]),
      bullet,
    );
  },

  focus({ state, me, now, bullet }) {
    const lists = myOpenTaskLists(state, me, now);
    const joined = [...new Set([...lists.overdue, ...lists.today, ...lists.progress, ...lists.upcoming])];
    if (joined.length === 0) {
      return {
        text:
          taskStatusCounts(state, now).total > 0
            ? 'You have nothing assigned right now. Check the Task Board for unowned tasks.'
            : 'No tasks yet. Start from a template or add an activity.',
      };
    }
    const dependents = dependentsLookup(state);
    const scored = joined.map((task) => {
      const waiting = dependents(task.id).length;
      return { task, waiting, score: focusScore(state, task, now, waiting) };
    });
    const top = scored.sort((a, b) => b.score - a.score).slice(0, FOCUS_LIMIT);
    return {
      text: 'Work on these first (overdue, critical and tasks others are waiting for come first):',
      bullets: top.map(({ task, waiting }) => bullet(task) + (waiting > 0 ? ` · ${waiting} task(s) wait on this` : '')),
      ids: top.map(({ task }) => task.id),
    };
  },
};

/** The focus rule's ranking: overdue, critical, urgent and waited-on work first. */
export function focusScore(state: EventState, task: TaskRecord, now: number, dependentCount: number): number {
  let score = 0;
  if (isNumber(task.due) && task.due < now) score += 50;
  if (task.critical) score += 20;
  score += PRIORITY_POINTS.get(task.priority) ?? NORMAL_POINTS;
  score += Math.min(5 * dependentCount, 20);
  if (isNumber(task.due)) score += Math.max(0, 20 - (2 * (task.due - now)) / DAY_MS);
  if (!dependenciesMet(state, task)) score -= 30;
  return score;
}

// Tried in this order at each position: the long phrase wins over "before" and "happen".
const BEFORE_FILLER = /what needs to happen before|can proceed|what must|before|happen|\?/g;

function beforeTarget(state: EventState, question: string): TaskRecord | undefined {
  const words = question
    .toLowerCase()
    .replace(BEFORE_FILLER, ' ')
    .trim()
    .split(/\s+/)
    .filter((word) => word.length >= 4);
  const titled = (title: string) => words.some((word) => title.toLowerCase().includes(word));
  const tasks = liveItems(state.task);
  const task = tasks.find((t) => titled(t.title));
  if (task) return task;
  const activity = liveItems(state.activity).find((a) => titled(a.title));
  if (!activity) return undefined;
  return tasks.find((t) => t.activityId === activity.id && (t.deps ?? []).length > 0);
}

/** Everything the target waits for, directly or through others, each prerequisite before what needs it. */
function prerequisites(state: EventState, target: TaskRecord): TaskRecord[] {
  const reached = new Set<string>([target.id]);
  const list: TaskRecord[] = [];
  // Explicit stack: a long chain of dependencies must not exhaust the call stack.
  const stack: { task: TaskRecord; next: number }[] = [{ task: target, next: 0 }];
  while (stack.length > 0) {
    const frame = stack[stack.length - 1];
    const deps = frame.task.deps ?? [];
    if (frame.next >= deps.length) {
      stack.pop();
      if (frame.task !== target) list.push(frame.task);
      continue;
    }
    const id = deps[frame.next++];
    const dep = liveTask(state, id);
    if (!dep || reached.has(id)) continue;
    reached.add(id);
    stack.push({ task: dep, next: 0 });
  }
  return list;
}
