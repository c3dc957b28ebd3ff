// A small event state for the task page's tests.
import type { EventState, TaskRecord } from '../../model';

export function eventWith(
  tasks: Array<Partial<TaskRecord> & { id: string }>,
  extra: Partial<EventState> = {},
): EventState {
  const task: Record<string, TaskRecord> = {};
  for (const t of tasks) task[t.id] = { title: t.id, ...t } as TaskRecord;
  return {
    meta: { title: 'Gala', tz: 'UTC', start: 0, end: 0 },
    task,
    activity: {},
    member: {},
    schedule: {},
    vendor: {},
    budget: {},
    risk: {},
    decision: {},
    guest: {},
    contact: {},
    file: {},
    message: {},
    comment: {},
    announcement: {},
    feedback: {},
    ...extra,
  };
}
