// The status report's figures that no model rule already gives, and its two CSV files.
import {
  dateTimeFormatter,
  isNumber,
  isOpenTask,
  liveItems,
  progressOf,
  TASK_STATUS_LABELS,
  type EventState,
  type MemberRecord,
  type TaskRecord,
} from '../../model';
import type { CsvCell } from '../../frame';

export interface ParticipantWork {
  member: MemberRecord;
  owned: number;
  completed: number;
  overdue: number;
}

/** Non-guest members owning live, not cancelled tasks (subtasks included), in member order. */
export function workByParticipant(state: EventState, now: number): ParticipantWork[] {
  const owned = new Map<string, TaskRecord[]>();
  for (const task of liveItems(state.task)) {
    if (task.status === 'cancelled' || !task.ownerId) continue;
    const list = owned.get(task.ownerId);
    if (list) list.push(task);
    else owned.set(task.ownerId, [task]);
  }
  return liveItems(state.member)
    .filter((member) => member.role !== 'guest' && owned.has(member.userId))
    .map((member) => {
      const tasks = owned.get(member.userId)!;
      return {
        member,
        owned: tasks.length,
        completed: tasks.filter((task) => task.status === 'completed').length,
        overdue: tasks.filter((task) => isOpenTask(task) && isNumber(task.due) && task.due < now).length,
      };
    });
}

/** Live open tasks, subtasks included, by due time with undated ones last. */
export function outstandingTasks(state: EventState): TaskRecord[] {
  const due = (task: TaskRecord) => (isNumber(task.due) ? task.due : Infinity);
  return liveItems(state.task)
    .filter(isOpenTask)
    .sort((a, b) => (due(a) === due(b) ? 0 : due(a) < due(b) ? -1 : 1));
}

const memberNameOrEmpty = (state: EventState, userId: string | null | undefined) =>
  (userId && state.member[userId]?.name) || '';

/** The tasks file: every live task in collection order; times in the device's zone. */
export function tasksCsvRows(state: EventState): CsvCell[][] {
  const when = dateTimeFormatter();
  const at = (value: number | null | undefined) => (isNumber(value) ? when(value) : '');
  const progress = progressOf(state);
  const rows: CsvCell[][] = [
    ['Task', 'Activity', 'Owner', 'Status', 'Priority', 'Start', 'Due', 'Completed', 'Progress %', 'Critical'],
  ];
  for (const task of liveItems(state.task)) {
    rows.push([
      task.title,
      (task.activityId && state.activity[task.activityId]?.title) || '',
      memberNameOrEmpty(state, task.ownerId),
      TASK_STATUS_LABELS[task.status ?? 'not_started'] ?? task.status,
      task.priority ?? '',
      at(task.start),
      at(task.due),
      at(task.doneAt),
      progress(task),
      task.critical ? 'yes' : '',
    ]);
  }
  return rows;
}

/** The schedule file: every live item by start time; times in the device's zone. */
export function scheduleCsvRows(state: EventState): CsvCell[][] {
  const when = dateTimeFormatter();
  const items = liveItems(state.schedule).sort((a, b) => a.start - b.start);
  return [
    ['Time', 'Item', 'Owner', 'Status', 'Location'],
    ...items.map((item) => [
      when(item.start),
      item.title,
      memberNameOrEmpty(state, item.ownerId),
      item.status ?? '',
      item.location ?? '',
    ]),
  ];
}
