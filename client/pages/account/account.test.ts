import { describe, expect, test } from 'vitest';
import { DAY_MS } from '../../model';
import { joinCode, overviewTotals, splitEvents } from './overview';
import { createBody, defaultStart, initialForm } from './newEvent';
import { codeDigits } from './SignInPage';
import type { EventOverview } from './types';

const now = Date.UTC(2026, 5, 1, 12);
const ev = (id: string, start: number, end: number, mine = { overdue: 1, today: 2, approvals: 3 }, unread = 4) =>
  ({ id, title: id, start, end, mine, unread, counts: { overdue: 0, blocked: 0 } }) as EventOverview;

describe('events home', () => {
  test('an event stays current for 30 days after it ends; current ones sort by start, past keep service order', () => {
    const list = [
      ev('later', now + 5 * DAY_MS, now + 6 * DAY_MS),
      ev('ended29', now - 40 * DAY_MS, now - 29 * DAY_MS),
      ev('ended31', now - 40 * DAY_MS, now - 31 * DAY_MS),
      ev('sameStartB', now + DAY_MS, now + 2 * DAY_MS),
      ev('ended30', now - 40 * DAY_MS, now - 30 * DAY_MS),
      ev('sameStartC', now + DAY_MS, now + 3 * DAY_MS),
    ];
    const { current, past } = splitEvents(list, now);
    expect(current.map((e) => e.id)).toEqual(['ended29', 'sameStartB', 'sameStartC', 'later']);
    expect(past.map((e) => e.id)).toEqual(['ended31', 'ended30']);
  });

  test('totals add up my numbers over the events given', () => {
    const totals = overviewTotals([ev('a', 0, 0), ev('b', 0, 0, { overdue: 0, today: 1, approvals: 0 }, 0)]);
    expect(totals).toEqual({ overdue: 1, today: 3, approvals: 3, unread: 4 });
  });

  test.each([
    ['  abc123 ', 'abc123'],
    ['https://q.example/#/join/XyZ-9', 'XyZ-9'],
    ['http://a/join/old/#/join/new', 'new'],
    ['   ', ''],
  ])('the join field keeps %j as %j', (typed, kept) => {
    expect(joinCode(typed)).toBe(kept);
  });
});

describe('new event', () => {
  const form = { ...initialForm(now), title: 'Party', start: Date.UTC(2026, 7, 1, 16) };
  const builtIn = [{ key: 'wedding', name: 'Wedding', blurb: '', activities: [], type: 'Wedding' }];

  test('starts at 16:00 device time sixty days on, whatever the time of day', () => {
    expect(defaultStart(Date.UTC(2026, 0, 1, 23, 59))).toBe(Date.UTC(2026, 2, 2, 16));
    expect(defaultStart(Date.UTC(2026, 0, 1, 0, 1))).toBe(Date.UTC(2026, 2, 2, 16));
    expect(initialForm(now)).toMatchObject({
      template: 'wedding',
      hours: 6,
      currency: 'USD',
      budgetTotal: '',
      tz: 'UTC',
    });
  });

  test.each([
    ['wedding', builtIn, { template: 'wedding', type: 'Wedding' }, ['myTemplate']],
    ['wedding', [], { template: 'wedding', type: 'Custom' }, ['myTemplate']],
    ['', builtIn, { type: 'Custom' }, ['template', 'myTemplate']],
    ['tp12', builtIn, { myTemplate: 'tp12', type: 'Custom' }, ['template']],
  ])('selection %j sends the right template fields', (template, list, expected, absent) => {
    const body = createBody({ ...form, template }, list);
    expect(body).toMatchObject(expected);
    for (const key of absent) expect(body).not.toHaveProperty(key);
  });

  test('length, budget and a name of spaces', () => {
    expect(createBody({ ...form, hours: 2.5 }, []).end).toBe(form.start + 9_000_000);
    expect(createBody({ ...form, hours: 0 }, []).end).toBe(form.start);
    expect(createBody({ ...form, budgetTotal: '' }, []).budgetTotal).toBe(0);
    expect(createBody({ ...form, budgetTotal: 'abc' }, []).budgetTotal).toBe(0);
    expect(createBody({ ...form, budgetTotal: '1500' }, []).budgetTotal).toBe(1500);
    expect(createBody({ ...form, title: '   ' }, []).title).toBe('   ');
  });
});

test.each([
  ['12 34 56', '123456'],
  ['1-2a3b4c5d6e7', '123456'],
  ['12345', '12345'],
])('the code field keeps the digits of %j', (typed, kept) => {
  expect(codeDigits(typed)).toBe(kept);
});
