import { describe, expect, it } from 'vitest';
import { allPicked, newTaskRecord, startDraft, togglePick } from './newTaskDraft';
import { makeState } from '../../../testing/state';

const s = makeState({
  task: [{ id: 'p1', activityId: 'a2', due: 500 }, { id: 'p2' }],
  activity: [
    { id: 'a1', title: 'Venue' },
    { id: 'a2', title: 'Food' },
  ],
});

describe('new task draft', () => {
  it.each([
    ['the caller’s activity first', 'a2', undefined, { activityId: 'a2', due: undefined }],
    ['else the first live activity', '', undefined, { activityId: 'a1', due: undefined }],
    ['a subtask takes its parent’s activity and due time', '', 'p1', { activityId: 'a2', due: 500 }],
    ['a subtask of a parent without activity takes the first', '', 'p2', { activityId: 'a1', due: undefined }],
  ])('%s', (_name, act, parent, expected) => {
    const draft = startDraft(s, 'u1', act, parent ? s.task[parent] : undefined);
    expect(draft).toEqual({ title: '', ownerId: 'u1', priority: 'normal', ...expected });
  });

  it('has no activity when the event has none', () => {
    expect(startDraft(makeState(), 'u1').activityId).toBeUndefined();
  });

  it('makes the record with the title as typed, empty fields left out, picks in pick order', () => {
    const record = newTaskRecord({ title: ' Book band ', priority: 'normal' }, ['B', 'A', 'Gone'], ['A', 'B'], 'p1');
    expect(record).toEqual({
      title: ' Book band ',
      priority: 'normal',
      status: 'not_started',
      estMins: 60,
      parentId: 'p1',
      checklist: [
        { id: expect.stringMatching(/^c/), text: 'B' },
        { id: expect.stringMatching(/^c/), text: 'A' },
      ],
    });
  });

  it('toggles picks and compares them with what is shown by count', () => {
    expect(togglePick(['A'], 'B')).toEqual(['A', 'B']);
    expect(togglePick(['A', 'B'], 'A')).toEqual(['B']);
    expect(allPicked(['A', 'B'], ['A', 'B'])).toBe(true);
    expect(allPicked(['A'], ['A', 'B'])).toBe(false);
  });
});
