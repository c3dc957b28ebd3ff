// What the drawer hands to its parts: the task, the state, my rights and the task's own operations.
import type { EventState, TaskRecord } from '../../../model';
import type { EventStoreView } from '../../../service';
import type { TaskRights } from './taskRules';

export interface DrawerContext {
  task: TaskRecord;
  s: EventState;
  st: EventStoreView;
  me: string;
  lead: boolean;
  rights: TaskRights;
  /** Patches this task. */
  patch: (fields: Partial<TaskRecord>) => void;
  attach: (file: File, asProof: boolean) => void;
  openSubtaskDialog: () => void;
  close: () => void;
}

/** The event's time zone, or the device's when the event names none. */
export function eventZone(s: EventState): string | undefined {
  return s.meta.tz || undefined;
}
