import { describe, expect, test } from 'vitest';
import type { ScheduleItem } from '../../model';
import { agendaEntries, agendaIsEmpty } from './agenda';
import { choiceLabel, minutesFromInput, movedToast, willMoveText } from './delay';
import { changedFields, newRecord, type ScheduleDraft } from './editor';
import { readScheduleQuery } from './query';
import { makeState } from '../../testing/state';

const HOUR = 3_600_000;
const NOW = Date.UTC(2027, 5, 12, 10);

describe('agenda', () => {
  test('an event that began three days ago lists only what is newer than 48 hours', () => {
    const s = makeState({
      schedule: [
        { id: 'old', title: 'Old', start: NOW - 50 * HOUR },
        { id: 'new', title: 'New', start: NOW + HOUR },
      ],
      task: [{ id: 'oldTask', title: 'Old task', due: NOW - 49 * HOUR }],
      meta: { start: NOW - 72 * HOUR },
    });
    const entries = agendaEntries(s, NOW);
    expect(entries.map((e) => e.type)).toEqual(['item']);
    expect(agendaIsEmpty(entries)).toBe(false);
  });

  test('on equal times: schedule item, then task, then the event start; closed tasks are left out', () => {
    const s = makeState({
      task: [
        { id: 't1', title: 'Due', due: NOW + HOUR },
        { id: 't2', title: 'Finished', due: NOW + HOUR, status: 'completed' },
      ],
      schedule: [{ id: 's1', title: 'Item', start: NOW + HOUR, status: 'cancelled' }],
      meta: { start: NOW + HOUR },
    });
    expect(agendaEntries(s, NOW).map((e) => e.type)).toEqual(['item', 'task', 'start']);
  });

  test('only the event start counts as empty', () => {
    const s = makeState({ meta: { start: NOW + HOUR } });
    expect(agendaIsEmpty(agendaEntries(s, NOW))).toBe(true);
  });
});

describe('editor save', () => {
  const opened: ScheduleItem = {
    id: 'sc1',
    title: 'Ceremony',
    start: NOW,
    end: NOW + HOUR,
    kind: 'run',
    status: 'planned',
    ownerId: 'u1',
    after: 'sc0',
    delayMins: 0,
    ver: 3,
    upd: NOW,
    by: 'u1',
  };

  test('sends only what changed, never the status or delay read when it opened', () => {
    const form: ScheduleDraft = { ...opened, title: 'Ceremony and vows', location: 'Garden' };
    expect(changedFields(opened, form)).toEqual({ title: 'Ceremony and vows', location: 'Garden' });
  });

  test('cleared fields go as null; a field that was absent and stays empty is not sent', () => {
    const form: ScheduleDraft = { ...opened, end: null, ownerId: null, after: null, taskId: null };
    expect(changedFields(opened, form)).toEqual({ end: null, ownerId: null, after: null });
  });

  test('nothing changed sends nothing', () => {
    expect(changedFields(opened, { ...opened })).toEqual({});
  });

  test('a new item carries no empty fields', () => {
    expect(newRecord({ title: 'Setup', start: NOW, status: 'planned', kind: 'run', end: null, location: '' })).toEqual({
      title: 'Setup',
      start: NOW,
      status: 'planned',
      kind: 'run',
    });
  });
});

describe('delay dialog texts', () => {
  test.each([
    [-15, '-15 min'],
    [10, '+10 min'],
    [0, '0 min'],
  ])('choice %s', (m, text) => expect(choiceLabel(m)).toBe(text));
  test.each([
    ['', 0],
    ['-20', -20],
    ['abc', 0],
    ['90', 90],
  ])('input %j', (text, mins) => expect(minutesFromInput(text)).toBe(mins));
  test.each([
    [1, '1 item will move'],
    [0, '0 items will move'],
    [4, '4 items will move'],
  ])('%s', (n, text) => expect(willMoveText(n)).toBe(text));

  const preview = { moved: [1, 2, 3].map((n) => ({ id: `s${n}`, title: '', from: 0, to: 0 })), people: [] };
  test.each([
    ['the service count wins', { ok: true, moved: 5 }, 'Moved 5 item(s).'],
    ['offline: the preview count', { ok: true, queued: true }, 'Moved 3 item(s).'],
    ['a refusal shows nothing more', { ok: false, error: 'No' }, null],
  ])('%s', (_name, result, text) => expect(movedToast(result, preview)).toBe(text));
});

describe('query keys', () => {
  test.each([
    ['#/e/ev1/schedule?v=month', { isSchedule: true, v: 'month', delay: null }],
    ['#/e/ev1/schedule?delay=sc1', { isSchedule: true, v: null, delay: 'sc1' }],
    ['schedule?v=agenda', { isSchedule: true, v: 'agenda', delay: null }],
    ['#/e/ev1/schedule?v=bogus', { isSchedule: true, v: null, delay: null }],
    ['#/e/ev1/tasks?v=agenda', { isSchedule: false, v: 'agenda', delay: null }],
    ['#/e/ev1/schedule', { isSchedule: true, v: null, delay: null }],
  ])('%s', (hash, expected) => expect(readScheduleQuery(hash)).toEqual(expected));
});
