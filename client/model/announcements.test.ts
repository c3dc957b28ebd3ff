import { describe, expect, it } from 'vitest';
import { announcementAudienceSize, announcementNotYet } from './announcements';
import { makeState } from '../testing/state';
import type { AnnouncementAudience, AnnouncementRecord } from './types';

// Five non-guest members (Ann the author among them), two guests, one removed member.
const state = makeState({
  member: [
    { userId: 'ann', name: 'Ann', role: 'coordinator' },
    { userId: 'bob', name: 'Bob', role: 'member' },
    { userId: 'cat', name: 'Cat', role: 'member' },
    { userId: 'dan', name: 'Dan', role: 'vendor' },
    { userId: 'eve', name: 'Eve', role: 'viewer' },
    { userId: 'gus', name: 'Gus', role: 'guest' },
    { userId: 'gil', name: 'Gil', role: 'guest' },
    { userId: 'old', name: 'Old', role: 'member', del: true },
  ],
  activity: [
    { id: 'ac1', title: 'Food', ownerId: 'cat', memberIds: ['bob', 'old'] },
    { id: 'ac2', title: 'Music', ownerId: 'dan', memberIds: ['bob'] },
    { id: 'ac3', title: 'Gone', ownerId: 'eve', del: true },
  ],
});

const announcement = (audience: AnnouncementAudience, acks: Record<string, number> = {}): AnnouncementRecord => ({
  id: 'an1',
  title: 'T',
  body: 'B',
  by: 'ann',
  ackRequired: true,
  audience,
  acks,
});

describe('acknowledgement tally', () => {
  it.each([
    // Everyone on the team: non-guests, the author counted but never owing.
    [{ type: 'all' }, {}, 5, ['bob', 'cat', 'dan', 'eve']],
    [{ type: 'all' }, { bob: 1, gus: 2 }, 5, ['cat', 'dan', 'eve']],
    // An activity team: owners and members of the named live activities, once each.
    [{ type: 'activity', ids: ['ac1'] }, {}, 2, ['bob', 'cat']],
    [{ type: 'activity', ids: ['ac1', 'ac2'] }, { cat: 1 }, 3, ['bob', 'dan']],
    [{ type: 'activity', ids: ['ac3'] }, {}, 0, []],
    [{ type: 'activity', ids: [] }, {}, 0, []],
    // Chosen people count as chosen; guests among them owe nothing here.
    [{ type: 'people', ids: ['bob', 'gus', 'old'] }, {}, 3, ['bob']],
    [{ type: 'people' }, {}, 0, []],
    // Guests: their accounts only, never the whole team.
    [{ type: 'guests' }, { gil: 1 }, 2, ['gus']],
  ] as [AnnouncementAudience, Record<string, number>, number, string[]][])(
    '%j with acks %j: /%i, not yet %j',
    (audience, acks, size, notYet) => {
      const a = announcement(audience, acks);
      expect(announcementAudienceSize(state, a)).toBe(size);
      expect(announcementNotYet(state, a).map((m) => m.userId)).toEqual(notYet);
    },
  );
});
