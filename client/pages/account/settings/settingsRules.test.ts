import { describe, expect, it } from 'vitest';
import {
  calendarFeedUrl,
  deleteConfirmed,
  duplicateBody,
  knownTimeZone,
  parseMinutes,
  webcalHref,
  withAudience,
} from './settingsRules';

describe('minute lists as typed', () => {
  it.each([
    ['30,,90', [30, 0, 90], [30, 90]],
    ['15, abc, -5, 2.5', [15, 2.5], [15, 2.5]],
    ['0, 60', [0, 60], [60]],
    ['', [0], []],
    [' 45 ,Infinity, 1e2', [45, 100], [45, 100]],
  ])('%j: escalation %j, reminders %j', (text, escalation, reminders) => {
    expect(parseMinutes(text, 'escalateAfterMins')).toEqual(escalation);
    expect(parseMinutes(text, 'defaultReminders')).toEqual(reminders);
  });
});

describe('completion audiences', () => {
  const defaults = ['owner', 'activityOwner', 'followers'] as const;
  it('turning one on appends it; turning it off removes every occurrence', () => {
    expect(withAudience(defaults, 'coordinator', true)).toEqual(['owner', 'activityOwner', 'followers', 'coordinator']);
    expect(withAudience(['owner', 'followers', 'owner'], 'owner', false)).toEqual(['followers']);
  });
});

describe('time zones the platform knows', () => {
  it.each([
    ['Europe/Paris', 'Europe/Paris'],
    ['europe/paris', 'Europe/Paris'],
    [' UTC ', 'UTC'],
    ['America/New_York', 'America/New_York'],
    ['Mars/Olympus', null],
    ['Europe/Paris; DROP', null],
    ['+05:30', null],
    ['', null],
  ])('%j → %j', (text, zone) => {
    expect(knownTimeZone(text)).toBe(zone);
  });
});

describe('the calendar feed', () => {
  it('is the service base, the encoded event id and key; no key gives no link', () => {
    expect(calendarFeedUrl('https://q.example.org', 'ev 1', 'k/1')).toBe(
      'https://q.example.org/api/ics/ev%201/k%2F1.ics',
    );
    expect(calendarFeedUrl('https://q.example.org', 'ev1', undefined)).toBe('');
  });

  it.each([
    ['https://q.example.org/api/ics/ev1/k.ics', 'webcal://q.example.org/api/ics/ev1/k.ics'],
    ['http://127.0.0.1:8787/api/ics/ev1/k.ics', 'webcal://127.0.0.1:8787/api/ics/ev1/k.ics'],
  ])('%s opens as %s', (feed, webcal) => {
    expect(webcalHref(feed)).toBe(webcal);
  });
});

describe('duplicating', () => {
  it('keeps the length of the event at the new start, and its zone', () => {
    const hour = 3_600_000;
    const meta = { title: 'Gala', start: 1_000 * hour, end: 1_005 * hour, tz: 'Europe/Oslo' };
    expect(duplicateBody(meta, 'ev1', 'Gala (Copy)', 2_000 * hour)).toEqual({
      title: 'Gala (Copy)',
      start: 2_000 * hour,
      end: 2_005 * hour,
      tz: 'Europe/Oslo',
      fromEvent: 'ev1',
      copy: { budget: true, risks: true },
    });
  });
});

describe('the delete prompt', () => {
  it.each([
    ['Harbour Gala', 'Harbour Gala', true],
    ['harbour gala', 'Harbour Gala', false],
    [' Harbour Gala ', 'Harbour Gala', false],
    [null, 'Harbour Gala', false],
    ['', '', true],
    [null, '', false],
  ])('answer %j for the title %j: %s', (answer, title, confirmed) => {
    expect(deleteConfirmed(answer, title)).toBe(confirmed);
  });
});
