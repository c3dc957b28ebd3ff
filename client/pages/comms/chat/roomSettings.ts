// The per-room notification choices and what each stores.
import { effectiveNotificationPrefs, MINUTE_MS } from '../../../model';
import type { MemberRecord, MessageLevel, NotificationPrefs, RoomId, RoomNotifySetting } from '../../../model';

export const ROOM_NOTIFY_OPTIONS: readonly { value: string; label: string }[] = [
  { value: 'all', label: '🔔 All Messages' },
  { value: 'mentions', label: '@ Mentions Only' },
  { value: 'important', label: '! Important Only' },
  { value: 'muted', label: '🔕 Muted' },
  { value: 'mute:60', label: 'Mute 1 Hour' },
  { value: 'mute:480', label: 'Mute 8 Hours' },
  { value: 'mute:1440', label: 'Mute 24 Hours' },
  { value: 'mute:-1', label: 'Mute Until Event Ends' },
];

/** The setting an option stores: "mute:{minutes}" mutes until then, -1 until the event's end (none: no end). */
export function roomSettingFor(value: string, now: number, eventEnd: number | null | undefined): RoomNotifySetting {
  if (!value.startsWith('mute:')) return { pref: value as MessageLevel };
  const minutes = Number(value.split(':')[1]);
  if (minutes === -1) return typeof eventEnd === 'number' ? { pref: 'muted', muteUntil: eventEnd } : { pref: 'muted' };
  return { pref: 'muted', muteUntil: now + minutes * MINUTE_MS };
}

/** My whole effective preferences with this room's entry replaced: what the member patch carries. */
export function prefsWithRoom(
  me: MemberRecord | undefined,
  room: RoomId,
  setting: RoomNotifySetting,
): NotificationPrefs {
  const prefs = effectiveNotificationPrefs(me?.prefs);
  return { ...prefs, rooms: { ...(prefs.rooms ?? {}), [room]: setting } };
}
