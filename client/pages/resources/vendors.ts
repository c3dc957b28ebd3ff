// Vendor tables and the card's money position.
import { isNumber, type VendorRecord, type VendorStatus } from '../../model';

export const VENDOR_CATEGORIES = [
  'Venue',
  'Catering',
  'Photography',
  'Decoration',
  'Flowers',
  'Entertainment',
  'Transportation',
  'Accommodation',
  'Clothing',
  'AV And Lighting',
  'Security',
  'Other',
] as const;

/** Each status with the colour class of its chip, in select order. */
export const VENDOR_STATUS_CHIPS: Readonly<Record<VendorStatus, 'warn' | 'ok' | 'bad'>> = {
  considering: 'warn',
  booked: 'warn',
  confirmed: 'ok',
  arrived: 'ok',
  done: 'ok',
  cancelled: 'bad',
};

export function newVendor(): Partial<VendorRecord> {
  return { name: '', category: 'Catering', status: 'considering' };
}

/** Records of one category (or other sort key) keep the collection's order: the sort is stable. */
export function byCategory<T extends { category?: string | null }>(items: T[]): T[] {
  return [...items].sort((a, b) => (a.category ?? '').localeCompare(b.category ?? ''));
}

export interface MoneyPosition {
  balance: number;
  /** The payment chip: absent once paid in full or without a due date. */
  due?: { at: number; late: boolean };
}

/** Only for a vendor with a quote (0 included); the deposit does not count. */
export function moneyPosition(v: VendorRecord, now: number): MoneyPosition | null {
  if (!isNumber(v.quote)) return null;
  const balance = v.quote - (isNumber(v.paid) ? v.paid : 0);
  if (balance <= 0 || !isNumber(v.payDue)) return { balance };
  return { balance, due: { at: v.payDue, late: v.payDue < now } };
}
