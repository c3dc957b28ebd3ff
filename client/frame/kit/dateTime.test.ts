import { describe, expect, test } from 'vitest';
import { fromDateTimeInputValue, toDateTimeInputValue } from './dateTime';

// The tests run with TZ=UTC, so the device's zone is UTC here.
describe('date-and-time field conversions', () => {
  test('an instant shows as device-local minutes, seconds cut off', () => {
    expect(toDateTimeInputValue(Date.UTC(2026, 5, 20, 12, 30, 45, 999))).toBe('2026-06-20T12:30');
    expect(toDateTimeInputValue(0)).toBe('');
    expect(toDateTimeInputValue(undefined)).toBe('');
  });

  test('a field text reads back as the local instant; empty or incomplete text is no value', () => {
    expect(fromDateTimeInputValue('2026-06-20T18:30')).toBe(Date.UTC(2026, 5, 20, 18, 30));
    expect(fromDateTimeInputValue('0099-01-02T03:04')).toBe(new Date('0099-01-02T03:04:00Z').getTime());
    expect(fromDateTimeInputValue('')).toBeUndefined();
    expect(fromDateTimeInputValue('2026-06-20')).toBeUndefined();
  });
});
