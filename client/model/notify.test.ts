import { afterEach, describe, expect, it } from 'vitest';
import { effectiveNotificationPrefs, effectivePolicy, inQuietHours, shouldPush } from './notify';
import { roomNotifyLevel, roomTitle } from './rooms';
import { DEFAULT_NOTIFICATION_PREFS, ESCALATION_POLICY } from './tables';
import { makeState } from '../testing/state';

const at = (h: number, m: number) => Date.UTC(2026, 5, 1, h, m);

describe('effective preferences and policy', () => {
  it('keeps a stored quiet: null and defaults only an absent quiet', () => {
    expect(effectiveNotificationPrefs({ quiet: null }).quiet).toBeNull();
    expect(effectiveNotificationPrefs({}).quiet).toEqual({ from: '22:30', to: '07:00' });
    expect(effectiveNotificationPrefs(null)).toEqual(DEFAULT_NOTIFICATION_PREFS);
  });
  it('replaces a stored group whole and ignores null groups', () => {
    const prefs = effectiveNotificationPrefs({ messages: { dm: 'muted' }, delivery: null as never });
    expect(prefs.messages).toEqual({ dm: 'muted' });
    expect(prefs.delivery).toEqual(DEFAULT_NOTIFICATION_PREFS.delivery);
  });
  it('merges a stored policy field by field', () => {
    expect(effectivePolicy({ criticalBypassQuiet: false })).toEqual({
      ...ESCALATION_POLICY,
      criticalBypassQuiet: false,
    });
  });
});

describe('roomNotifyLevel', () => {
  const t = at(12, 0);
  const prefs = (rooms = {}) => ({ ...DEFAULT_NOTIFICATION_PREFS, rooms });
  it.each([
    ['task:ta1', {}, 'all'],
    ['act:ac1', {}, 'all'],
    ['dm:a:b', {}, 'all'],
    ['guests', {}, 'mentions'],
    ['event', {}, 'mentions'],
    ['task:ta1', { 'task:ta1': { pref: 'muted', muteUntil: t + 1 } }, 'muted'],
    ['task:ta1', { 'task:ta1': { pref: 'muted', muteUntil: t } }, 'muted'],
    ['task:ta1', { 'task:ta1': { pref: 'muted', muteUntil: t - 1 } }, 'all'],
    ['event', { event: { pref: 'muted' } }, 'muted'],
    ['event', { event: { pref: 'important', muteUntil: t - 1 } }, 'important'],
  ])('%s with %o is %s', (room, rooms, level) => {
    expect(roomNotifyLevel(prefs(rooms), room, t)).toBe(level);
  });
});

describe('roomTitle', () => {
  const state = makeState({
    member: [
      { userId: 'me', name: 'Me' },
      { userId: 'you', name: 'You' },
    ],
    activity: [{ id: 'ac1', title: 'Food' }],
    task: [{ id: 'ta1', title: 'Cake' }],
  });
  it.each([
    ['event', 'Event Chat'],
    ['guests', 'Guest Chat'],
    ['act:ac1', 'Food Chat'],
    ['act:acGone', 'Activity Chat'],
    ['task:ta1', 'Cake Chat'],
    ['task:taGone', 'Task Chat'],
    ['dm:me:you', 'You'],
    ['dm:gone:me', 'Someone'],
    ['dm:me', 'Someone'],
  ])('%s is %s', (room, title) => {
    expect(roomTitle(state, room, 'me')).toBe(title);
  });
});

describe('quiet hours and pushing', () => {
  const zone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = zone;
  });
  const night = { quiet: { from: '22:30', to: '07:00' } };
  it.each([
    [night, at(22, 29), false],
    [night, at(22, 30), true],
    [night, at(6, 59), true],
    [night, at(7, 0), false],
    [{ quiet: { from: '13:00', to: '14:00' } }, at(13, 30), true],
    [{ quiet: { from: '13:00', to: '14:00' } }, at(23, 0), false],
    [{ quiet: { from: '09:00', to: '09:00' } }, at(9, 0), false],
    [{ quiet: null }, at(23, 0), false],
    [{}, at(23, 0), false],
  ])('%o at %s: %s', (prefs, t, quiet) => {
    expect(inQuietHours(prefs, t)).toBe(quiet);
  });
  it('reads the clock in the device zone', () => {
    process.env.TZ = 'Europe/Paris';
    expect(inQuietHours(night, at(21, 0))).toBe(true); // 23:00 in Paris
  });

  const prefs = DEFAULT_NOTIFICATION_PREFS;
  const quietTime = at(23, 0);
  it.each([
    ['low, even in the day', prefs, 'low', true, at(12, 0), false],
    ['normal in the day', prefs, 'normal', true, at(12, 0), true],
    ['normal in quiet hours', prefs, 'normal', true, quietTime, false],
    ['urgent in quiet hours', prefs, 'urgent', true, quietTime, false],
    ['critical in quiet hours', prefs, 'critical', true, quietTime, true],
    ['critical when the policy forbids bypassing', prefs, 'critical', false, quietTime, false],
    ['critical with push off', { ...prefs, delivery: { push: false } }, 'critical', true, at(12, 0), false],
    ['normal with quiet hours off', { ...prefs, quiet: null }, 'normal', true, quietTime, true],
  ])('%s', (_, p, prio, bypass, t, expected) => {
    expect(shouldPush(p, { prio }, bypass, t)).toBe(expected);
  });
});
