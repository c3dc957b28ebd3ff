// Budget and guest totals, and people's display names.
import { isNumber, liveItems } from './records';
import type { BudgetItem, BudgetTotals, EventState, GuestCounts } from './types';

/** An item's cost: `actual`, else `estimate`, else 0 (an actual of 0 counts as 0). */
export function budgetItemCost(item: BudgetItem): number {
  if (isNumber(item.actual)) return item.actual;
  return isNumber(item.estimate) ? item.estimate : 0;
}

const amount = (value: number | null | undefined) => (isNumber(value) ? value : 0);

export function budgetSummary(state: EventState): BudgetTotals {
  const items = liveItems(state.budget);
  const budgetedVendors = new Set(items.map((item) => item.vendorId).filter(Boolean));
  // A vendor already paid through a budget line is counted once, through the line.
  const unbudgeted = liveItems(state.vendor).filter(
    (vendor) => vendor.status !== 'cancelled' && !budgetedVendors.has(vendor.id),
  );
  const committed =
    items.reduce((sum, item) => sum + budgetItemCost(item), 0) +
    unbudgeted.reduce((sum, vendor) => sum + amount(vendor.quote), 0);
  const paid =
    items.reduce((sum, item) => sum + amount(item.paid), 0) +
    unbudgeted.reduce((sum, vendor) => sum + amount(vendor.paid), 0);
  const budgetTotal = state.meta.budgetTotal;
  const total =
    isNumber(budgetTotal) && budgetTotal !== 0
      ? budgetTotal
      : items.reduce((sum, item) => sum + amount(item.planned), 0);
  return { total, committed, paid, outstanding: committed - paid, remaining: total - committed };
}

export function guestSummary(state: EventState): GuestCounts {
  const counts: GuestCounts = {
    invited: 0,
    accepted: 0,
    declined: 0,
    maybe: 0,
    waiting: 0,
    heads: 0,
    children: 0,
    checkedIn: 0,
    dietary: [],
  };
  for (const guest of liveItems(state.guest)) {
    counts.invited++;
    if (isNumber(guest.checkedIn)) counts.checkedIn++;
    switch (guest.rsvp) {
      case 'accepted': {
        const children = amount(guest.children);
        counts.accepted++;
        counts.heads += (isNumber(guest.adults) ? guest.adults : 1) + children;
        counts.children += children;
        if (guest.dietary) counts.dietary.push(`${guest.name}: ${guest.dietary}`);
        break;
      }
      case 'declined':
        counts.declined++;
        break;
      case 'maybe':
        counts.maybe++;
        break;
      case 'invited':
      case 'no_response':
        counts.waiting++;
        break;
    }
  }
  return counts;
}

export function memberName(state: EventState, userId: string | null | undefined): string {
  const member = userId ? state.member[userId] : undefined;
  return (member && !member.del && member.name) || 'Someone';
}
