// The budget page's order, category totals and export rows.
import { budgetItemCost, isNumber, liveItems, type BudgetItem, type EventState } from '../../model';
import type { CsvCell } from '../../frame';
import { byCategory } from './vendors';

export interface BudgetCategory {
  name: string;
  items: BudgetItem[];
  cost: number;
  planned: number;
}

const amount = (v: number | null | undefined) => (isNumber(v) ? v : 0);

export function budgetCategories(items: readonly BudgetItem[]): BudgetCategory[] {
  const byName = new Map<string, BudgetCategory>();
  for (const item of items) {
    const name = item.category ?? '';
    let c = byName.get(name);
    if (!c) byName.set(name, (c = { name, items: [], cost: 0, planned: 0 }));
    c.items.push(item);
    c.cost += budgetItemCost(item);
    c.planned += amount(item.planned);
  }
  return [...byName.values()];
}

/** The page's items: by category in text order, one category's items in collection order. */
export function sortedBudgetItems(s: EventState): BudgetItem[] {
  return byCategory(liveItems(s.budget));
}

/** Fill per cent of a category's bar, and whether it is over its planned sum. */
export function categoryBar(c: Pick<BudgetCategory, 'cost' | 'planned'>): { pct: number; over: boolean } {
  if (c.planned <= 0) return { pct: 0, over: false };
  return { pct: Math.min(100, (100 * c.cost) / c.planned), over: c.cost > c.planned };
}

/** The due chip shows while less than the cost is paid. */
export function dueChip(item: BudgetItem, now: number): { at: number; late: boolean } | null {
  if (!isNumber(item.due) || amount(item.paid) >= budgetItemCost(item)) return null;
  return { at: item.due, late: item.due < now };
}

export function newBudgetItem(sorted: BudgetItem[]): Partial<BudgetItem> {
  return { category: sorted.length ? (sorted[0].category ?? '') : 'Miscellaneous', label: '' };
}

const BUDGET_CSV_HEADER = ['Category', 'Item', 'Planned', 'Estimate', 'Actual', 'Paid', 'Due'];

/** "YYYY-MM-DD" in the event's zone (the device's when the zone is empty or unknown). */
export function isoDayFormatter(zone?: string | null): (at: number) => string {
  const options = { year: 'numeric', month: '2-digit', day: '2-digit' } as const;
  let format: Intl.DateTimeFormat;
  try {
    format = new Intl.DateTimeFormat('en-US', { ...options, timeZone: zone || undefined });
  } catch {
    format = new Intl.DateTimeFormat('en-US', options);
  }
  return (at) => {
    const parts = Object.fromEntries(format.formatToParts(at).map((p) => [p.type, p.value]));
    return `${parts.year}-${parts.month}-${parts.day}`;
  };
}

/** A spreadsheet must read the year too, so dates are written in full rather than as the page shows them. */
export function budgetCsvRows(items: BudgetItem[], zone?: string | null): CsvCell[][] {
  const day = isoDayFormatter(zone);
  return [
    BUDGET_CSV_HEADER,
    ...items.map((b) => [
      b.category,
      b.label,
      b.planned,
      b.estimate,
      b.actual,
      b.paid,
      isNumber(b.due) ? day(b.due) : '',
    ]),
  ];
}
