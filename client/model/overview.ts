// What the events overview shows one person about one event. The service works out the same
// figures for its overview list; the shared vectors hold both to one answer.
import { myDayBuckets } from './myDay';
import { isTeam } from './permissions';
import { eventPhase } from './phase';
import { taskStatusCounts } from './progress';
import { computeReadiness } from './readiness';
import { liveItems } from './records';
import type { EventState, PhaseId, ReadinessState } from './types';

export interface EventOverviewFigures {
  /** The person's role id in the event; empty when they are not a member. */
  role: string;
  phase: PhaseId;
  /** Only for the team roles. */
  readiness?: { state: ReadinessState; score: number; label: string };
  counts: { overdue: number; blocked: number };
  mine: { overdue: number; today: number; approvals: number; next?: { title: string; due?: number } };
}

/** The person's figures at time t, with "today" ending at midnight in the device's zone. */
export function overviewFigures(state: EventState, userId: string, t: number): EventOverviewFigures {
  const member = liveItems(state.member).find((m) => m.userId === userId);
  const readiness = member && isTeam(member) ? computeReadiness(state, t) : undefined;
  const counts = taskStatusCounts(state, t);
  const day = myDayBuckets(state, userId, t);
  return {
    role: member?.role ?? '',
    phase: eventPhase(state, t),
    readiness: readiness && { state: readiness.state, score: readiness.score, label: readiness.label },
    counts: { overdue: counts.overdue, blocked: counts.blocked },
    mine: {
      overdue: day.overdue.length,
      today: day.today.length,
      approvals: day.approvals.length,
      next: day.next ? { title: day.next.title, due: day.next.due ?? undefined } : undefined,
    },
  };
}
