// Which chat rooms a person lists, and which notifications belong to a room.
import { canAccessRoom, isInvolved, isLead } from './permissions';
import { liveItems, liveRecords, liveTasks } from './records';
import type { EventState, MemberRecord, MessageRecord, RoomId } from './types';

/** What these rules read of a notification. */
export interface NotificationLink {
  link?: string | null;
  read?: number | null;
  count?: number | null;
}

/** The two user ids a direct room names ("dm:{a}:{b}"). */
function directRoomUsers(room: RoomId): string[] {
  return room.startsWith('dm:') ? room.split(':').slice(1) : [];
}

/**
 * The rooms I take part in: event or guests, activity rooms, task rooms I am
 * involved in or that have messages, and my direct rooms; "event" first, the
 * rest by their newest message, newest first.
 */
export function chatRoomList(state: EventState, member: MemberRecord | undefined, me: string): RoomId[] {
  // Each room that has messages, in the order its first message comes, with its newest time.
  const newest = new Map<RoomId, number>();
  for (const m of liveRecords(state, 'message')) newest.set(m.room, Math.max(newest.get(m.room) ?? 0, m.ts ?? 0));
  const rooms: RoomId[] = [];
  if (member?.role === 'guest') rooms.push('guests');
  else rooms.push('event', ...(isLead(member) ? ['guests'] : []));
  for (const activity of liveItems(state.activity)) {
    const room = `act:${activity.id}`;
    if (canAccessRoom(state, member, room)) rooms.push(room);
  }
  for (const task of liveTasks(state)) {
    const room = `task:${task.id}`;
    if ((isInvolved(task, me) || newest.has(room)) && canAccessRoom(state, member, room)) rooms.push(room);
  }
  for (const room of newest.keys()) if (directRoomUsers(room).includes(me)) rooms.push(room);

  // Newest first; rooms without messages keep the order above, after the rest, so only the
  // rooms with messages are sorted (a lead on thousands of tasks has thousands of quiet rooms).
  const talked: RoomId[] = [];
  const quiet: RoomId[] = [];
  for (const room of new Set(rooms)) if (room !== 'event') ((newest.get(room) ?? 0) > 0 ? talked : quiet).push(room);
  // Array sort is stable: equal times keep the order above.
  talked.sort((a, b) => newest.get(b)! - newest.get(a)!);
  const sorted = [...talked, ...quiet];
  return rooms[0] === 'event' ? ['event', ...sorted] : sorted;
}

/** Each room's newest live message, for the list's previews. */
export function newestMessages(state: EventState): Map<RoomId, MessageRecord> {
  const newest = new Map<RoomId, MessageRecord>();
  for (const m of liveRecords(state, 'message')) {
    const held = newest.get(m.room);
    if (!held || (m.ts ?? 0) >= (held.ts ?? 0)) newest.set(m.room, m);
  }
  return newest;
}

/**
 * The event-relative path a notification leads to ("chat/event?m=x"), or null
 * when it has no link. Whatever the link holds, callers only ever make an
 * in-app route of this event from it.
 */
export function notificationPath(link: string | null | undefined): string | null {
  const path = (link ?? '').replace(/^#?\/*/, '');
  return path ? path : null;
}

/**
 * Whether an unread notification is about the room: its link is a chat link
 * whose room segment is the room's encoded id, compared whole (so "task:ta1"
 * never takes in "task:ta12").
 */
export function roomNotificationMatch(n: NotificationLink, room: RoomId): boolean {
  if (n.read) return false;
  const path = notificationPath(n.link);
  if (!path) return false;
  const [page, segment] = path.split('?')[0]!.split('/');
  return page === 'chat' && segment !== undefined && segment === encodedRoomId(room);
}

/** The room id as links carry it, or null for one that cannot be encoded (a lone surrogate). */
export function encodedRoomId(room: RoomId): string | null {
  try {
    return room ? encodeURIComponent(room) : null;
  } catch {
    return null;
  }
}

/** The room's badge: each matching notification counts its `count`, or 1. */
export function roomUnreadCount(notifs: readonly NotificationLink[], room: RoomId): number {
  return notifs.reduce((sum, n) => (roomNotificationMatch(n, room) ? sum + (n.count || 1) : sum), 0);
}

/** Every room's badge in one pass over the notifications, by encoded room id (what `roomUnreadCount` gives each). */
export function unreadCountsByRoom(notifs: readonly NotificationLink[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const n of notifs) {
    const path = n.read ? null : notificationPath(n.link);
    const [page, segment] = path ? path.split('?')[0]!.split('/') : [];
    if (page === 'chat' && segment) counts.set(segment, (counts.get(segment) ?? 0) + (n.count || 1));
  }
  return counts;
}

/** Whether the id names a room of a known kind; links can carry anything. */
export function isRoomId(room: string): boolean {
  return room === 'event' || room === 'guests' || /^(act|task):[^:]+$/.test(room) || /^dm:[^:]+:[^:]+$/.test(room);
}

/** Messages of rooms I may read whose text holds the search text (any case): the 30 newest; none under 2 characters. */
export function searchMessages(state: EventState, member: MemberRecord | undefined, text: string): MessageRecord[] {
  if (text.length < 2) return [];
  const wanted = text.toLowerCase();
  const allowed = new Map<RoomId, boolean>();
  const mayRead = (room: RoomId) => {
    if (!allowed.has(room)) allowed.set(room, canAccessRoom(state, member, room));
    return allowed.get(room)!;
  };
  return liveRecords(state, 'message')
    .filter((m) => m.text.toLowerCase().includes(wanted) && mayRead(m.room))
    .sort((a, b) => (b.ts ?? 0) - (a.ts ?? 0))
    .slice(0, 30);
}
