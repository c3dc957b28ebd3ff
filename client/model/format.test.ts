import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  countdownLabel,
  dateTimeFormatter,
  formatDate,
  formatDateTime,
  formatDuration,
  formatMoney,
  formatTime,
  timeFormatter,
} from './format';

const MIN = 60_000;
const HOUR = 60 * MIN;
const plain = (text: string) => text.replace(/[\u202f\u00a0]/g, ' ');

describe('formatDuration', () => {
  it.each([
    [0, '0 min'],
    [59 * MIN, '59 min'],
    [59.5 * MIN, '1 h'],
    [59 * MIN + 29_999, '59 min'],
    [60 * MIN, '1 h'],
    [61 * MIN, '1 h 1 min'],
    [2879 * MIN, '47 h 59 min'],
    [48 * HOUR, '2 days'],
    [60 * HOUR, '3 days'],
    [59 * HOUR, '2 days'],
    [-90 * MIN, '1 h 30 min'],
  ])('%s ms is %s', (ms, text) => {
    expect(formatDuration(ms)).toBe(text);
  });
});

describe('countdownLabel', () => {
  const start = Date.UTC(2026, 5, 6, 15);
  it.each([
    [start - 48 * HOUR, '2 Days Remaining'],
    [start - 10 * 24 * HOUR - 1, '10 Days Remaining'],
    [start - 48 * HOUR + MIN, '47 Hours 59 Minutes Until Event'],
    [start - 65 * MIN, '1 Hours 5 Minutes Until Event'],
    [start - 1, '0 Hours 0 Minutes Until Event'],
    [start, 'Happening Now'],
    [start + 400 * 24 * HOUR, 'Happening Now'],
  ])('at %s: %s', (t, text) => {
    expect(countdownLabel(start, t)).toBe(text);
  });
});

describe('times and dates', () => {
  const at = Date.UTC(2026, 0, 5, 15, 5); // Jan 5 2026, 15:05 UTC
  beforeEach(() => vi.useFakeTimers({ now: Date.UTC(2026, 5, 1), toFake: ['Date'] }));
  afterEach(() => vi.useRealTimers());

  it.each([
    [undefined, '3:05 PM', 'Jan 5'],
    ['Asia/Tokyo', '12:05 AM', 'Jan 6'],
    ['America/Los_Angeles', '7:05 AM', 'Jan 5'],
    // A bad event zone falls back to the device zone instead of throwing.
    ['', '3:05 PM', 'Jan 5'],
    ['Mars/Olympus', '3:05 PM', 'Jan 5'],
    [null, '3:05 PM', 'Jan 5'],
  ])('in zone %s', (zone, time, date) => {
    expect(plain(formatTime(at, zone))).toBe(time);
    expect(plain(formatDate(at, zone))).toBe(date);
    expect(plain(formatDateTime(at, zone))).toBe(`${date}, ${time}`);
  });

  it('adds the year only outside the current year, in device-local time', () => {
    expect(plain(formatDate(Date.UTC(2025, 11, 31, 23)))).toBe('Dec 31, 2025');
    // 23:00 UTC on Dec 31 2025 is already this year in Tokyo, but whether to show the year is decided in the device zone.
    expect(plain(formatDate(Date.UTC(2025, 11, 31, 23), 'Asia/Tokyo'))).toBe('Jan 1, 2026');
    expect(plain(formatDate(Date.UTC(2026, 11, 31, 23)))).toBe('Dec 31');
  });

  it('a formatter reused for many instants gives each the text a fresh one gives', () => {
    // Same minute with other seconds, same day at other times, other years, and the instants around midnight.
    const instants = [
      at,
      at + 59_999,
      at + 60_000,
      at + 7 * HOUR,
      at - 15 * HOUR - 5 * MIN,
      at - 15 * HOUR - 5 * MIN - 1,
      Date.UTC(2025, 0, 5, 15, 5),
      Date.UTC(2027, 0, 5, 3),
    ];
    for (const zone of [undefined, 'Asia/Tokyo']) {
      const dateTime = dateTimeFormatter(zone);
      const time = timeFormatter(zone);
      for (const instant of [...instants, ...instants]) {
        expect(dateTime(instant)).toBe(formatDateTime(instant, zone));
        expect(time(instant)).toBe(formatTime(instant, zone));
      }
    }
  });
});

describe('times and dates in the device zone', () => {
  const zone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = zone;
  });
  const fresh = (options: Intl.DateTimeFormatOptions, at: number) =>
    new Intl.DateTimeFormat(undefined, options).format(at);

  // Kept device-zone formatters must follow the zone the device is in at each call, across
  // daylight-saving changes and the hour that repeats.
  it.each([
    ['America/New_York', Date.UTC(2026, 2, 8, 6, 59)],
    ['America/New_York', Date.UTC(2026, 2, 8, 7, 0)],
    ['America/New_York', Date.UTC(2026, 10, 1, 5, 30)],
    ['America/New_York', Date.UTC(2026, 10, 1, 6, 30)],
    ['Asia/Kolkata', Date.UTC(2026, 11, 31, 18, 29)],
    ['Asia/Kolkata', Date.UTC(2026, 11, 31, 18, 30)],
    ['Australia/Lord_Howe', Date.UTC(2026, 3, 4, 14, 45)],
    ['Pacific/Kiritimati', Date.UTC(2026, 0, 1, 9, 59)],
    ['UTC', Date.UTC(1969, 11, 31, 23, 59)],
  ])('in %s at %s', (device, at) => {
    formatDateTime(at); // kept in the zone before
    process.env.TZ = device;
    const time = fresh({ hour: 'numeric', minute: '2-digit' }, at);
    const otherYear = new Date(at).getFullYear() !== new Date().getFullYear();
    const date = fresh({ month: 'short', day: 'numeric', ...(otherYear && { year: 'numeric' }) }, at);
    expect(formatTime(at)).toBe(time);
    expect(formatDateTime(at)).toBe(`${date}, ${time}`);
  });
});

describe('formatMoney', () => {
  it.each([
    [1234.5, undefined, '$1,235'],
    [undefined, 'USD', '$0'],
    [null, 'EUR', '€0'],
    [980, 'EUR', '€980'],
    [12.4, 'XX1', '$12'],
    [12.5, 'nope', '$13'],
    [-3, 'USD', '-$3'],
  ])('%s %s is %s', (amount, currency, text) => {
    expect(plain(formatMoney(amount, currency))).toBe(text);
  });
});
