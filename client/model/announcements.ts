// Who an announcement is for, for its acknowledgement tally.
import { liveItems } from './records';
import type { AnnouncementRecord, EventState, MemberRecord } from './types';

/** The live members the announcement is addressed to, in collection order. */
function audienceMembers(state: EventState, a: AnnouncementRecord): MemberRecord[] {
  const members = liveItems(state.member);
  const ids = new Set(a.audience?.ids ?? []);
  switch (a.audience?.type ?? 'all') {
    case 'people':
      return members.filter((m) => ids.has(m.userId) && m.role !== 'guest');
    case 'activity': {
      // An activity's people are its owner and its members.
      const people = new Set<string>();
      for (const activity of liveItems(state.activity)) {
        if (!ids.has(activity.id)) continue;
        if (activity.ownerId) people.add(activity.ownerId);
        for (const uid of activity.memberIds ?? []) people.add(uid);
      }
      return members.filter((m) => people.has(m.userId));
    }
    case 'guests':
      return members.filter((m) => m.role === 'guest');
    default:
      return members.filter((m) => m.role !== 'guest');
  }
}

/** The number after the slash of "n/N acknowledged". */
export function announcementAudienceSize(state: EventState, a: AnnouncementRecord): number {
  // Chosen people count as chosen, whoever they are now.
  if (a.audience?.type === 'people') return new Set(a.audience.ids ?? []).size;
  return audienceMembers(state, a).length;
}

/** Those of the audience who still owe an acknowledgement, the author aside. */
export function announcementNotYet(state: EventState, a: AnnouncementRecord): MemberRecord[] {
  const acks = a.acks ?? {};
  return audienceMembers(state, a).filter(
    (m) => m.userId !== a.by && !Object.prototype.hasOwnProperty.call(acks, m.userId),
  );
}
