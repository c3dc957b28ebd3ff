import { describe, expect, it } from 'vitest';
import { noteRecordChange, startChangeLog } from '../../../model';
import type { Collection, TaskRecord } from '../../../model';
import { pickRecords } from './pickedRecords';
import type { Picked } from './pickedRecords';

/** A logged task collection of `n` tasks; every 100th is a subtask of p. */
function logged(n: number): Collection<TaskRecord> {
  const tasks: Collection<TaskRecord> = {};
  for (let i = 0; i < n; i++) tasks[`t${i}`] = { id: `t${i}`, title: `T${i}`, parentId: i % 100 ? null : 'p' };
  startChangeLog(tasks);
  return tasks;
}

function change(tasks: Collection<TaskRecord>, id: string, fields: Partial<TaskRecord>): void {
  tasks[id] = { ...tasks[id]!, id, ...fields };
  noteRecordChange(tasks, id);
}

/** The subtasks of p as a fresh walk finds them: what every followed pick must equal. */
const subtasksOfP = (tasks: Collection<TaskRecord>) => Object.values(tasks).filter((t) => !t.del && t.parentId === 'p');

describe('a pick followed through the change log', () => {
  it('asks about the changed records only, keeps its list while none it holds changes, and still shows each change', () => {
    const tasks = logged(1000);
    let asked = 0;
    const isSubtask = (t: TaskRecord) => (asked++, t.parentId === 'p');
    let last: Picked<TaskRecord> | undefined;
    const step = (mutate: () => void) => {
      const before = last?.list;
      asked = 0;
      mutate();
      last = pickRecords(tasks, 'p', isSubtask, last);
      expect(last.list).toEqual(subtasksOfP(tasks));
      return [asked, last.list === before];
    };

    const steps: Array<[string, () => void, number, boolean]> = [
      ['the first pick', () => undefined, 1000, false],
      ['nothing changed', () => undefined, 0, true],
      ['another task changed', () => change(tasks, 't5', { status: 'completed' }), 1, true],
      [
        'two others, one twice',
        () => (change(tasks, 't6', {}), change(tasks, 't7', {}), change(tasks, 't6', {})),
        2,
        true,
      ],
      ['a subtask renamed', () => change(tasks, 't100', { title: 'Renamed' }), 1, false],
      ['a subtask deleted', () => change(tasks, 't200', { del: true }), 0, false],
      ['a subtask moved elsewhere', () => change(tasks, 't300', { parentId: 'q' }), 1, false],
      // Where a newly taken record goes in map order is not known: the 999 live tasks are walked again.
      ['a task becomes a subtask', () => change(tasks, 't301', { parentId: 'p' }), 2 + 999, false],
      ['a key removed', () => (delete tasks.t400, noteRecordChange(tasks, 't400', true)), 998, false],
    ];
    const seen = steps.map(([name, mutate]) => [name, ...step(mutate)]);
    expect(seen).toEqual(steps.map(([name, , asks, kept]) => [name, asks, kept]));
  });

  it('walks again for another rule, another collection at the same change count, or a log that no longer reaches back', () => {
    const tasks = logged(300);
    const first = pickRecords(tasks, 'p', (t) => t.parentId === 'p');
    expect(pickRecords(tasks, 'q', (t) => t.parentId === 'q', first).list).toEqual([]);

    // A snapshot brings a new collection whose log starts again at the same count.
    const fresh = logged(300);
    change(fresh, 't1', { parentId: 'p' });
    change(tasks, 't2', {});
    expect(pickRecords(fresh, 'p', (t) => t.parentId === 'p', first).list).toEqual(subtasksOfP(fresh));

    for (let i = 0; i < 100; i++) change(tasks, `t${i + 1}`, { parentId: i === 50 ? 'p' : null });
    expect(pickRecords(tasks, 'p', (t) => t.parentId === 'p', first).list).toEqual(subtasksOfP(tasks));
  });
});
