// How the events home reads the overview list.
import { DAY_MS, overviewFigures } from '../../model';
import type { SavedEvent } from '../../service';
import type { EventOverview } from './types';

/** An event stays current for 30 days after it ends. */
const PAST_AFTER_MS = 30 * DAY_MS;

export function splitEvents(list: EventOverview[], now: number): { current: EventOverview[]; past: EventOverview[] } {
  const cutoff = now - PAST_AFTER_MS;
  const current = list.filter((e) => e.end > cutoff).sort((a, b) => a.start - b.start);
  const past = list.filter((e) => !(e.end > cutoff));
  return { current, past };
}

export function overviewTotals(current: EventOverview[]) {
  const sum = (pick: (e: EventOverview) => number) => current.reduce((n, e) => n + (pick(e) || 0), 0);
  return {
    overdue: sum((e) => e.mine.overdue),
    today: sum((e) => e.mine.today),
    approvals: sum((e) => e.mine.approvals),
    unread: sum((e) => e.unread),
  };
}

/** What the join field keeps of a typed or pasted code or invitation link. */
export function joinCode(text: string): string {
  const trimmed = text.trim();
  const at = trimmed.lastIndexOf('/join/');
  return at >= 0 ? trimmed.slice(at + '/join/'.length) : trimmed;
}

/** The card of an event worked out on this device from its saved copy, by the rule the service uses. */
export function savedEventOverview({ eventId, copy }: SavedEvent, uid: string, now: number): EventOverview {
  const { meta } = copy.state;
  return {
    id: eventId,
    title: meta.title ?? '',
    type: meta.type ?? '',
    start: meta.start ?? 0,
    end: meta.end ?? 0,
    tz: meta.tz ?? '',
    color: meta.color || undefined,
    ...overviewFigures(copy.state, uid, now),
    unread: (copy.notifs ?? []).filter((n) => !n.read).length,
  };
}
