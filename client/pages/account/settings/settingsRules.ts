// What the settings cards read from and send for what was typed or chosen.
import type { CompletionAudience, EventMeta, EventPolicy, MessageLevel, PhaseId } from '../../../model';

/** The event's "Mode" select; the empty value lets the dates decide. */
export const PHASE_MODE_OPTIONS: readonly (readonly [PhaseId | '', string])[] = [
  ['', 'Automatic (by date)'],
  ['plan', 'Plan And Prepare'],
  ['day', 'Event Day'],
  ['wrap', 'After Event'],
];

/** Who may hear of a completed task, in the order the card lists them. */
export const COMPLETION_NOTIFY_LABELS: readonly (readonly [CompletionAudience, string])[] = [
  ['owner', 'Task Owner'],
  ['activityOwner', 'Activity Owner'],
  ['coordinator', 'Coordinators (always for critical tasks)'],
  ['followers', 'Task Followers'],
];

export const MESSAGE_LEVEL_OPTIONS: readonly (readonly [MessageLevel, string])[] = [
  ['all', 'All Messages'],
  ['mentions', 'Mentions Only'],
  ['important', 'Important Only'],
  ['muted', 'Muted'],
];

/**
 * A comma-separated list of minutes. Escalation steps keep 0 (an empty piece
 * reads as 0, so an emptied field is [0]); reminders keep only numbers above 0.
 */
export function parseMinutes(text: string, field: 'escalateAfterMins' | 'defaultReminders'): number[] {
  const numbers = text.split(',').map((piece) => Number(piece.trim()));
  return numbers.filter((n) => Number.isFinite(n) && (field === 'escalateAfterMins' ? n >= 0 : n > 0));
}

/** A completion audience turned on (appended) or off (every occurrence removed). */
export function withAudience(list: readonly CompletionAudience[], id: CompletionAudience, on: boolean) {
  const others = list.filter((a) => a !== id);
  return on ? [...list, id] : others;
}

/** The whole effective policy with one field replaced: what every change of the policy card sends. */
export function policyWith<K extends keyof EventPolicy>(
  effective: Required<EventPolicy>,
  field: K,
  value: Required<EventPolicy>[K],
): Required<EventPolicy> {
  return { ...effective, [field]: value };
}

/**
 * The platform's own name of a time zone, or null when the platform does not
 * know it. Offsets ("+05:30") are not zones the service keeps.
 */
export function knownTimeZone(text: string): string | null {
  const name = text.trim();
  if (!name || /^[+-]/.test(name)) return null;
  try {
    return new Intl.DateTimeFormat('en-US', { timeZone: name }).resolvedOptions().timeZone;
  } catch {
    return null;
  }
}

/** The person's private calendar feed, or empty text without a key. */
export function calendarFeedUrl(base: string, eventId: string, icsKey: string | undefined): string {
  if (!icsKey) return '';
  return `${base}/api/ics/${encodeURIComponent(eventId)}/${encodeURIComponent(icsKey)}.ics`;
}

/** The same feed for calendar programs, which subscribe through the webcal scheme. */
export function webcalHref(feedUrl: string): string {
  return feedUrl.replace(/^https?:/, 'webcal:');
}

export const DUPLICATE_OFFSET_MS = 365 * 86_400_000;

/** The new event's request: the plan moved to the new start, lasting as long as the open event. */
export function duplicateBody(meta: EventMeta, eventId: string, title: string, start: number) {
  return {
    title,
    start,
    end: start + (meta.end - meta.start),
    tz: meta.tz,
    fromEvent: eventId,
    copy: { budget: true, risks: true },
  };
}

/** Deleting needs the event's title typed exactly (an empty title, an accepted empty prompt). */
export function deleteConfirmed(answer: string | null, title: string): boolean {
  return answer !== null && answer === title;
}
