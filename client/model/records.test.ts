import { describe, expect, it, vi } from 'vitest';
import { isCompleted, isOpenTask, liveItems, liveRecords, newId } from './records';
import { makeState } from '../testing/state';
import { TASK_STATUS_FLOW, TASK_STATUS_LABELS } from './tables';
import { roleLevel } from './permissions';

describe('liveItems', () => {
  it('keeps map order and leaves out tombstones only', () => {
    const collection: Record<string, { id: string; del?: boolean }> = {
      tb: { id: 'tb', del: false },
      ta: { id: 'ta', del: true },
      tc: { id: 'tc' },
    };
    expect(liveItems(collection).map((r) => r.id)).toEqual(['tb', 'tc']);
  });
  it.each([undefined, null, {}])('gives an empty list for %s', (collection) => {
    expect(liveItems(collection)).toEqual([]);
  });
});

describe('liveRecords', () => {
  it('lists each collection of a state once, as liveItems does, and a replaced state afresh', () => {
    const state = makeState({
      message: [
        { id: 'm1', room: 'event', text: 'a' },
        { id: 'm2', room: 'event', text: 'b', del: true },
      ],
      budget: [{ id: 'b1', label: 'Hall' }],
    });
    const messages = liveRecords(state, 'message');
    expect(messages).toEqual(liveItems(state.message));
    expect(liveRecords(state, 'message')).toBe(messages);
    expect(liveRecords(state, 'budget').map((b) => b.id)).toEqual(['b1']);
    // The store changes collections in place and replaces the state.
    state.message.m3 = { id: 'm3', room: 'event', text: 'c' };
    expect(liveRecords({ ...state }, 'message').map((m) => m.id)).toEqual(['m1', 'm3']);
  });
});

describe('task status helpers', () => {
  it.each([
    [undefined, true, false],
    ['blocked', true, false],
    ['awaiting_approval', true, false],
    ['completed', false, true],
    ['cancelled', false, false],
  ] as const)('status %s: open %s, completed %s', (status, open, completed) => {
    expect(isOpenTask({ status })).toBe(open);
    expect(isCompleted({ status })).toBe(completed);
  });
  it('flows through six statuses without cancelled', () => {
    expect(TASK_STATUS_FLOW).toEqual(Object.keys(TASK_STATUS_LABELS).filter((s) => s !== 'cancelled'));
  });
  it('gives an unknown role no level', () => {
    expect(roleLevel('owner')).toBe(0);
    expect(roleLevel('toString')).toBe(0);
    expect(roleLevel(undefined)).toBe(0);
  });
});

describe('newId', () => {
  it('is the prefix, six random and four clock digits', () => {
    vi.spyOn(Math, 'random').mockReturnValueOnce(0.123456789).mockReturnValueOnce(0.987654321);
    vi.spyOn(Date, 'now').mockReturnValue(1_780_000_000_000);
    const a = newId('ta');
    const b = newId('ta');
    vi.restoreAllMocks();
    expect(a).toMatch(/^ta[0-9a-z]{10}$/);
    expect(a.slice(2, 8)).toBe((0.123456789).toString(36).slice(2, 8));
    expect(a.slice(-4)).toBe((1_780_000_000_000).toString(36).slice(-4));
    // Same millisecond, different random part.
    expect(b.slice(-4)).toBe(a.slice(-4));
    expect(b).not.toBe(a);
  });
  it('draws again rather than give out an id twice in one millisecond', () => {
    vi.spyOn(Math, 'random')
      .mockReturnValueOnce(0.123456789)
      .mockReturnValueOnce(0.123456789)
      .mockReturnValueOnce(0.987654321);
    vi.spyOn(Date, 'now').mockReturnValue(1_780_000_000_001);
    const a = newId('gu');
    const b = newId('gu');
    vi.restoreAllMocks();
    expect(b).not.toBe(a);
    expect(b.slice(2, 8)).toBe((0.987654321).toString(36).slice(2, 8));
  });
  it('takes no prefix by default and fewer digits for a short fraction', () => {
    vi.spyOn(Math, 'random').mockReturnValueOnce(0.5);
    const id = newId();
    vi.restoreAllMocks();
    expect(id).toMatch(/^i[0-9a-z]{4}$/);
  });
});
