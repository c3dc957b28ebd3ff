// Notification preferences: merging stored records over the defaults, quiet
// hours, and whether an arrived notification may be presented at once.
import { DEFAULT_NOTIFICATION_PREFS, ESCALATION_POLICY } from './tables';
import type {
  EffectiveNotificationPrefs,
  EventPolicy,
  NotificationPrefs,
  NotificationPriority,
  QuietHours,
} from './types';

/**
 * Stored preferences over the defaults, group by group. A stored `quiet: null`
 * means no quiet hours and is kept; only an absent `quiet` takes the default.
 */
export function effectiveNotificationPrefs(stored: NotificationPrefs | null | undefined): EffectiveNotificationPrefs {
  const merged = { ...DEFAULT_NOTIFICATION_PREFS } as EffectiveNotificationPrefs;
  for (const [group, value] of Object.entries(stored ?? {})) {
    if (value === undefined || (value === null && group !== 'quiet')) continue;
    (merged as unknown as Record<string, unknown>)[group] = value;
  }
  return merged;
}

/** A stored event policy over `ESCALATION_POLICY`, field by field. */
export function effectivePolicy(stored: EventPolicy | null | undefined): Required<EventPolicy> {
  const merged = { ...ESCALATION_POLICY } as Required<EventPolicy>;
  for (const [field, value] of Object.entries(stored ?? {})) {
    if (value !== undefined && value !== null) (merged as unknown as Record<string, unknown>)[field] = value;
  }
  return merged;
}

/** Minutes since midnight of an "HH:MM" text, or null when it is not one. */
function clockMinutes(text: string | undefined): number | null {
  const match = /^(\d{1,2}):(\d{2})$/.exec(text ?? '');
  return match ? Number(match[1]) * 60 + Number(match[2]) : null;
}

export function inQuietHours(prefs: { quiet?: QuietHours | null }, t: number = Date.now()): boolean {
  if (!prefs.quiet) return false;
  const from = clockMinutes(prefs.quiet.from);
  const to = clockMinutes(prefs.quiet.to);
  if (from === null || to === null) return false;
  const d = new Date(t);
  const n = d.getHours() * 60 + d.getMinutes();
  return from <= to ? from <= n && n < to : n >= from || n < to;
}

export function shouldPush(
  prefs: EffectiveNotificationPrefs,
  notification: NotificationPriority,
  criticalBypassQuiet = true,
  t: number = Date.now(),
): boolean {
  if (prefs.delivery?.push === false || notification.prio === 'low') return false;
  if (!inQuietHours(prefs, t)) return true;
  return notification.prio === 'critical' && criticalBypassQuiet;
}
