// Chat rooms: their titles and the message level a person gets in each.
import { memberName } from './summaries';
import { DEFAULT_NOTIFICATION_PREFS } from './tables';
import type { EffectiveNotificationPrefs, EventState, MessageLevel, RoomId } from './types';

/** The room's own override (unless a timed mute has run out), else the level of its kind. */
export function roomNotifyLevel(prefs: EffectiveNotificationPrefs, room: RoomId, t: number = Date.now()): MessageLevel {
  const own = prefs.rooms?.[room];
  const expiredMute = own?.pref === 'muted' && typeof own.muteUntil === 'number' && own.muteUntil < t;
  if (own && !expiredMute) return own.pref;
  const levels = prefs.messages ?? DEFAULT_NOTIFICATION_PREFS.messages;
  if (room.startsWith('dm:')) return levels.dm ?? 'all';
  if (room.startsWith('task:')) return levels.task ?? 'all';
  if (room.startsWith('act:')) return levels.activity ?? 'all';
  return levels.event ?? 'mentions';
}

export function roomTitle(state: EventState, room: RoomId, me: string): string {
  if (room === 'event') return 'Event Chat';
  if (room === 'guests') return 'Guest Chat';
  if (room.startsWith('act:')) return `${state.activity[room.slice(4)]?.title || 'Activity'} Chat`;
  if (room.startsWith('task:')) return `${state.task[room.slice(5)]?.title || 'Task'} Chat`;
  const other = room
    .split(':')
    .slice(1)
    .find((id) => id !== me);
  return memberName(state, other);
}
