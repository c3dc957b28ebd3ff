import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { initialMonth, monthDays, monthEntries, shiftMonth, type MonthDay } from './month';
import { makeState } from '../../testing/state';

const HOUR = 3_600_000;

describe('month grid in a zone with daylight saving', () => {
  let zone: string | undefined;
  beforeEach(() => {
    zone = process.env.TZ;
    process.env.TZ = 'America/New_York';
  });
  afterEach(() => {
    process.env.TZ = zone;
  });

  const dayOf = (days: MonthDay[], month: number, date: number) =>
    days.find((d) => new Date(d.start).getMonth() === month && new Date(d.start).getDate() === date)!;

  test('six weeks from the Sunday on or before the first, every cell starting at local midnight', () => {
    const days = monthDays(new Date(2027, 10, 1).getTime()); // November 2027 starts on a Monday
    expect(days).toHaveLength(42);
    expect(new Date(days[0].start).getDate()).toBe(31);
    expect(days[0].inMonth).toBe(false);
    for (const d of days) {
      expect(new Date(d.start).getHours()).toBe(0);
      expect(new Date(d.end).getHours()).toBe(0);
    }
  });

  test('the day the clocks go back is 25 hours long and keeps an item in its last hour', () => {
    const days = monthDays(new Date(2027, 10, 1).getTime());
    const fallBack = dayOf(days, 10, 7);
    expect(fallBack.end - fallBack.start).toBe(25 * HOUR);
    const lateItem = new Date(2027, 10, 7, 23, 30).getTime();
    const s = makeState({ schedule: [{ id: 'sc1', title: 'Late show', start: lateItem }] });
    const grid = monthEntries(s, days);
    expect(grid[days.indexOf(fallBack)].map((e) => e.key)).toEqual(['sc1']);
    expect(grid.flat()).toHaveLength(1);
  });

  test('the day the clocks go forward is 23 hours long; the next day owns its own first hour', () => {
    const days = monthDays(new Date(2027, 2, 1).getTime());
    const springForward = dayOf(days, 2, 14);
    expect(springForward.end - springForward.start).toBe(23 * HOUR);
    const earlyNextDay = new Date(2027, 2, 15, 0, 30).getTime();
    const s = makeState({ schedule: [{ id: 'sc1', title: 'Load-in', start: earlyNextDay }] });
    const grid = monthEntries(s, days);
    expect(grid[days.indexOf(springForward)]).toEqual([]);
    expect(grid[days.indexOf(dayOf(days, 2, 15))].map((e) => e.key)).toEqual(['sc1']);
  });

  test('moving by a month lands on the first at midnight across a change', () => {
    const march = shiftMonth(new Date(2027, 1, 1).getTime(), 1);
    expect(new Date(march).toString()).toContain('Mar 01 2027 00:00');
    expect(new Date(shiftMonth(march, -3)).toString()).toContain('Dec 01 2026 00:00');
  });
});

describe('what a day lists and where the calendar opens', () => {
  test('outside the grid nothing is listed', () => {
    const s = makeState({ schedule: [{ id: 's1', title: 'x', start: Date.UTC(2027, 5, 13) }] });
    expect(monthEntries(s, [day])).toEqual([[]]);
  });

  const day: MonthDay = { start: Date.UTC(2027, 5, 12), end: Date.UTC(2027, 5, 13), day: 12, inMonth: true };
  const at = (h: number) => Date.UTC(2027, 5, 12, h);

  test('open deadlines first, then every item whatever its status, each in collection order', () => {
    const s = makeState({
      task: [
        { id: 't2', title: 'Later deadline', due: at(15) },
        { id: 't1', title: 'Earlier deadline', due: at(9) },
        { id: 't3', title: 'Done', due: at(9), status: 'completed' },
        { id: 't4', title: 'Removed', due: at(9), del: true },
      ],
      schedule: [
        { id: 's2', title: 'Dinner', start: at(19) },
        { id: 's1', title: 'Cancelled', start: at(8), status: 'cancelled' },
      ],
    });
    const entries = monthEntries(s, [day])[0];
    expect(entries.map((e) => e.key)).toEqual(['t2', 't1', 's2', 's1']);
    expect(entries[0].link).toBe('task/t2');
    expect(entries[2]).toMatchObject({ text: '7:00 PM Dinner', link: 'schedule?v=agenda' });
  });

  test.each([
    [
      'an event next year opens at the current month',
      Date.UTC(2028, 3, 9),
      Date.UTC(2027, 5, 12, 10),
      Date.UTC(2027, 5, 1),
    ],
    [
      'an event last year opens at its own month',
      Date.UTC(2026, 3, 9),
      Date.UTC(2027, 5, 12, 10),
      Date.UTC(2026, 3, 1),
    ],
    ['no start: the current month', null, Date.UTC(2027, 5, 12, 10), Date.UTC(2027, 5, 1)],
  ])('%s', (_name, start, now, expected) => expect(initialMonth(start, now)).toBe(expected));
});
