import { isNumber } from './records';
import { HOUR_MS } from './tables';
import type { EventState, PhaseId } from './types';

const DAY_OPENS_BEFORE_START_MS = 6 * HOUR_MS;
const DAY_CLOSES_AFTER_END_MS = 3 * HOUR_MS;

/** The phase set by hand, else by the clock around the event's start and end. */
export function eventPhase(state: EventState, t: number = Date.now()): PhaseId {
  const { phaseOverride, start, end } = state.meta;
  if (phaseOverride) return phaseOverride;
  if (isNumber(start) && t < start - DAY_OPENS_BEFORE_START_MS) return 'plan';
  if (!isNumber(end) || t <= end + DAY_CLOSES_AFTER_END_MS) return 'day';
  return 'wrap';
}
