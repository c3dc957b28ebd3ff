// The tasks linked to the open one, as the Details tab lists them. An event may hold
// thousands of tasks: the lists follow the changes to them instead of scanning them all.
import { dependentsOf } from '../../../model';
import type { TaskRecord } from '../../../model';
import type { DrawerContext } from './drawerContext';
import { pickRecords, useFollowedPick } from './pickedRecords';
import { dependantsLine, dependencyCandidates, waitingTasks } from './taskRules';

export interface LinkedTasks {
  subtasks: readonly TaskRecord[];
  /** The tasks it depends on that are still there, in the order named. */
  deps: TaskRecord[];
  /** The tasks it may come to depend on. */
  candidates: readonly TaskRecord[];
  /** What waits on it, as a line; empty when nothing does. */
  waiting: string;
}

export function useLinkedTasks(ctx: DrawerContext): LinkedTasks {
  const { task, s } = ctx;
  const dependents = dependentsOf(s, task.id);
  const subtasks = useFollowedPick<TaskRecord>((last) =>
    pickRecords(s.task, task.id, (t) => t.parentId === task.id, last),
  );
  const candidates = useFollowedPick<TaskRecord>((last) => dependencyCandidates(s, task, dependents, last));
  return {
    subtasks,
    deps: (task.deps ?? []).map((id) => s.task[id]).filter((dep): dep is TaskRecord => !!dep),
    candidates,
    waiting: dependantsLine(waitingTasks(s, task.id, dependents)),
  };
}
