import { describe, expect, it } from 'vitest';
import { budgetSummary, guestSummary, memberName } from './summaries';
import { makeState } from '../testing/state';

describe('budgetSummary', () => {
  const parts = {
    budget: [
      { id: 'bu1', label: 'Venue', planned: 5000, estimate: 4800, actual: 5100, paid: 2000, vendorId: 'veHall' },
      { id: 'bu2', label: 'Flowers', planned: 1200, estimate: 900, actual: 0 },
      { id: 'bu3', label: 'Cake', planned: 600, estimate: 650, paid: 100 },
      { id: 'bu4', label: 'Extras', planned: 300 },
      { id: 'bu5', label: 'Gone', planned: 9999, actual: 9999, del: true },
    ],
    vendor: [
      { id: 'veHall', name: 'Hall', quote: 5000, paid: 2000 },
      { id: 'veBand', name: 'Band', quote: 1500, paid: 500, status: 'booked' as const },
      { id: 'veOff', name: 'Off', quote: 800, paid: 800, status: 'cancelled' as const },
      { id: 'veFree', name: 'Free' },
    ],
  };
  it('counts a budgeted vendor once, through its item', () => {
    expect(budgetSummary(makeState(parts))).toEqual({
      total: 7100,
      committed: 5100 + 0 + 650 + 0 + 1500,
      paid: 2100 + 500,
      outstanding: 7250 - 2600,
      remaining: 7100 - 7250,
    });
  });
  it.each([
    [0, 7100],
    [null, 7100],
    [20000, 20000],
  ])('takes budgetTotal %s as total %s', (budgetTotal, total) => {
    expect(budgetSummary(makeState({ ...parts, meta: { budgetTotal } })).total).toBe(total);
  });
});

describe('guestSummary', () => {
  it('counts replies, heads and dietary needs', () => {
    const state = makeState({
      guest: [
        { id: 'gu1', name: 'Ada', rsvp: 'accepted', adults: 2, children: 1, dietary: 'Vegan' },
        { id: 'gu2', name: 'Ben', rsvp: 'accepted' },
        { id: 'gu3', name: 'Cy', rsvp: 'declined', checkedIn: 1, adults: 4 },
        { id: 'gu4', name: 'Di', rsvp: 'maybe', dietary: 'Nuts' },
        { id: 'gu5', name: 'Ed', rsvp: 'invited' },
        { id: 'gu6', name: 'Flo', rsvp: 'no_response' },
        { id: 'gu7', name: 'Gil', rsvp: 'accepted', adults: 0, children: 2, dietary: 'Halal', checkedIn: 5 },
        { id: 'gu8', name: 'Hal', rsvp: 'accepted', del: true },
      ],
    });
    expect(guestSummary(state)).toEqual({
      invited: 7,
      accepted: 3,
      declined: 1,
      maybe: 1,
      waiting: 2,
      heads: 3 + 1 + 2,
      children: 3,
      checkedIn: 2,
      dietary: ['Ada: Vegan', 'Gil: Halal'],
    });
  });
});

describe('memberName', () => {
  const state = makeState({
    member: [
      { userId: 'u1', name: 'Ann' },
      { userId: 'u2', name: '' },
      { userId: 'u3', name: 'Old', del: true },
    ],
  });
  it.each([
    ['u1', 'Ann'],
    ['u2', 'Someone'],
    ['u3', 'Someone'],
    ['u9', 'Someone'],
    [undefined, 'Someone'],
  ])('%s is %s', (id, name) => {
    expect(memberName(state, id)).toBe(name);
  });
});
