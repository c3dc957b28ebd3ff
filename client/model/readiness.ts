// The readiness score: weighted work done, minus capped points for each kind
// of trouble, with the factors that explain it.
import { criticalPathOver } from './criticalPath';
import { formatDuration } from './format';
import { expectedOf, isOverdue, progressOf, weightedProgress } from './progress';
import { isCountedTask, isNumber, isOpenTask, liveItems, liveTasks } from './records';
import { roundHalfUp } from './round';
import { DAY_MS, HOUR_MS } from './tables';
import type { EventState, ReadinessFactor, ReadinessReport, ReadinessState, TaskRecord } from './types';

const DUE_SOON_MS = 48 * HOUR_MS;
const VENDOR_WINDOW_MS = 14 * DAY_MS;

const READINESS_LABELS: Readonly<Record<ReadinessState, string>> = Object.freeze({
  on_track: 'On Track',
  needs_attention: 'Needs Attention',
  at_risk: 'At Risk',
});

const titles = (tasks: TaskRecord[], count: number, separator = ', ') =>
  tasks
    .slice(0, count)
    .map((task) => task.title)
    .join(separator);
const idsOf = (tasks: TaskRecord[]) => tasks.map((task) => task.id);

export function computeReadiness(state: EventState, t: number = Date.now()): ReadinessReport {
  // One pass over the collection, shared by the counted work, progress and the critical path.
  const live = liveTasks(state);
  const tasks = live.filter(isCountedTask);
  if (tasks.length === 0) {
    return {
      score: 0,
      state: 'needs_attention',
      label: READINESS_LABELS.needs_attention,
      expected: 0,
      factors: [
        {
          label: 'No tasks yet',
          effect: 0,
          detail: 'Add activities and tasks, or start from a template.',
          kind: 'warn',
        },
      ],
    };
  }

  const progress = progressOf(state);
  const work = weightedProgress(tasks, progress);
  const expected = expectedOf(tasks, t);
  const gap = expected - work;
  const factors: ReadinessFactor[] = [];
  let score = work;
  const penalty = (factor: ReadinessFactor) => {
    factors.push(factor);
    score += factor.effect;
  };

  factors.push({
    label: 'Work completed',
    effect: 0,
    detail: `${roundHalfUp(work)}% of weighted work is done (critical and urgent tasks count more).`,
    kind: work >= expected ? 'good' : 'warn',
  });
  if (expected > 0) {
    factors.push({
      label: 'Against plan',
      effect: 0,
      detail:
        gap > 5
          ? `By now about ${expected}% of tasks were due; you are ${roundHalfUp(gap)} points behind.`
          : `About ${expected}% of tasks were due by now; you are keeping pace.`,
      kind: gap > 15 ? 'bad' : gap > 5 ? 'warn' : 'good',
    });
  }

  const overdue = tasks.filter((task) => isOverdue(task, t));
  if (overdue.length > 0) {
    const points = overdue.reduce((sum, task) => sum + (task.critical ? 6 : 3), 0);
    penalty({
      label: `${overdue.length} overdue`,
      effect: -Math.min(25, points),
      detail: titles(overdue, 4),
      ids: idsOf(overdue),
      kind: 'bad',
    });
  }

  const blocked = tasks.filter((task) => task.status === 'blocked');
  if (blocked.length > 0) {
    penalty({
      label: `${blocked.length} blocked`,
      effect: -Math.min(15, 4 * blocked.length),
      detail: blocked
        .slice(0, 3)
        .map((task) => (task.blockedReason ? `${task.title} — ${task.blockedReason}` : task.title))
        .join('; '),
      ids: idsOf(blocked),
      kind: 'bad',
    });
  }

  const dueSoon = tasks.filter(
    (task) =>
      isOpenTask(task) && isNumber(task.due) && task.due >= t && task.due < t + DUE_SOON_MS && progress(task) < 50,
  );
  if (dueSoon.length > 0) {
    penalty({
      label: `${dueSoon.length} due within 48 hours, under half done`,
      effect: -Math.min(10, 2 * dueSoon.length),
      detail: titles(dueSoon, 4),
      ids: idsOf(dueSoon),
      kind: 'warn',
    });
  }

  const awaiting = tasks.filter((task) => task.status === 'awaiting_approval');
  if (awaiting.length > 0) {
    penalty({
      label: `${awaiting.length} awaiting approval`,
      effect: -Math.min(6, 2 * awaiting.length),
      detail: titles(awaiting, 3),
      ids: idsOf(awaiting),
      kind: 'warn',
    });
  }

  const unowned = tasks.filter((task) => isOpenTask(task) && !task.ownerId);
  if (unowned.length > 0) {
    penalty({
      label: `${unowned.length} without an owner`,
      effect: -Math.min(8, unowned.length),
      detail: 'Every task needs someone accountable.',
      ids: idsOf(unowned),
      kind: 'warn',
    });
  }

  const start = state.meta.start;
  const unconfirmed = liveItems(state.vendor).filter(
    (vendor) => vendor.status === 'considering' || vendor.status === 'booked',
  );
  if (unconfirmed.length > 0 && isNumber(start) && start - t < VENDOR_WINDOW_MS) {
    const n = unconfirmed.length;
    penalty({
      label: `${n} vendor${n > 1 ? 's' : ''} not confirmed`,
      effect: -Math.min(8, 2 * n),
      detail: unconfirmed.map((vendor) => vendor.name).join(', '),
      kind: 'warn',
    });
  }

  const path = criticalPathOver(state, live, t);
  if (path.lateBy > 0) {
    penalty({
      label: 'Critical path runs late',
      effect: -Math.min(12, Math.ceil(path.lateBy / HOUR_MS)),
      detail: `The longest chain of dependent work finishes about ${formatDuration(path.lateBy)} after it is needed.`,
      ids: path.path,
      kind: 'bad',
    });
  }

  const risks = liveItems(state.risk).filter(
    (risk) => risk.status === 'monitoring' && risk.impact === 'high' && risk.probability !== 'low' && !risk.mitigation,
  );
  if (risks.length > 0) {
    penalty({
      label: `${risks.length} high risk without a plan B`,
      effect: -3 * risks.length,
      detail: risks.map((risk) => risk.title).join(', '),
      kind: 'warn',
    });
  }

  if (overdue.length === 0 && blocked.length === 0) {
    factors.push({ label: 'Nothing overdue or blocked', effect: 0, detail: 'Good shape on deadlines.', kind: 'good' });
  }

  const finalScore = Math.min(100, Math.max(0, roundHalfUp(score)));
  const daysToStart = isNumber(start) ? (start - t) / DAY_MS : Infinity;
  const readiness = judge({
    criticalTrouble: overdue.some((task) => task.critical) || blocked.some((task) => task.critical) || path.lateBy > 0,
    anyTrouble: overdue.length > 0 || blocked.length > 0,
    gap,
    daysToStart,
    score: finalScore,
  });
  return { score: finalScore, state: readiness, label: READINESS_LABELS[readiness], factors, expected };
}

function judge(s: {
  criticalTrouble: boolean;
  anyTrouble: boolean;
  gap: number;
  daysToStart: number;
  score: number;
}): ReadinessState {
  if (s.criticalTrouble || s.gap > 20 || (s.daysToStart < 3 && s.score < 80)) return 'at_risk';
  if (s.anyTrouble || s.gap > 8 || (s.daysToStart < 14 && s.score < 60)) return 'needs_attention';
  return 'on_track';
}
