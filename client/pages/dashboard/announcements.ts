// Which announcements each face of the dashboard and My Day shows.
import { liveItems, type AnnouncementRecord, type EventState } from '../../model';

function current(a: AnnouncementRecord, now: number): boolean {
  return typeof a.expires !== 'number' || a.expires > now;
}

/** Live announcements that have not expired, newest first. */
function currentAnnouncements(s: EventState, now: number): AnnouncementRecord[] {
  return liveItems(s.announcement)
    .filter((a) => current(a, now))
    .sort((a, b) => (b.ts ?? 0) - (a.ts ?? 0));
}

export function hasAcked(a: AnnouncementRecord, me: string): boolean {
  return !!a.acks && Object.prototype.hasOwnProperty.call(a.acks, me);
}

export function asksMyAck(a: AnnouncementRecord, me: string): boolean {
  return !!a.ackRequired && !hasAcked(a, me);
}

/** Dashboard: of the newest three non-normal announcements, those still waiting for my acknowledgement. */
export function dashboardAckCards(s: EventState, me: string, now: number): AnnouncementRecord[] {
  return currentAnnouncements(s, now)
    .filter((a) => a.priority !== 'normal')
    .slice(0, 3)
    .filter((a) => asksMyAck(a, me));
}

/** Command centre: the newest three of any priority. */
export function dayAnnouncements(s: EventState, now: number): AnnouncementRecord[] {
  return currentAnnouncements(s, now).slice(0, 3);
}

/** My Day: every current announcement that is not normal or still asks me to acknowledge it. */
export function myAnnouncements(s: EventState, me: string, now: number): AnnouncementRecord[] {
  return currentAnnouncements(s, now).filter((a) => a.priority !== 'normal' || asksMyAck(a, me));
}
