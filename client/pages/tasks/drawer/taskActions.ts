// The drawer's operations on one task. Errors are the store's toasts; these
// show only the texts of their own results.
import { askText } from '../../../frame';
import type { TaskRecord, TaskStatus } from '../../../model';
import { TEXT_LIMITS, toast, uploadEventFile, withinLimit } from '../../../service';
import type { EventStoreView } from '../../../service';
import { duplicateTask } from './taskRules';

type Store = Pick<EventStoreView, 'eid' | 'put' | 'patch' | 'del' | 'act'>;

export async function changeTaskStatus(
  st: Store,
  task: TaskRecord,
  status: TaskStatus,
  options: { note?: string; proofNote?: string } = {},
): Promise<void> {
  const data: Partial<TaskRecord> = { status };
  if (options.note) data.statusNote = options.note;
  if (options.proofNote !== undefined) data.proofNote = options.proofNote;
  const result = await st.patch('task', task.id, data);
  if (result.status === 'awaiting_approval') toast('Marked done and sent for approval.', 'ok');
}

export async function attachTaskFile(st: Store, task: TaskRecord, file: File, asProof: boolean): Promise<void> {
  let uploaded: { id: string };
  try {
    uploaded = await uploadEventFile(st.eid, file, `task:${task.id}`);
  } catch (error) {
    toast(error instanceof Error ? error.message : String(error), 'bad');
    return;
  }
  if (asProof) void st.patch('task', task.id, { proofIds: [...(task.proofIds ?? []), uploaded.id] });
  toast(`Uploaded ${file.name}`, 'ok');
}

export async function nudgeOwner(st: Store, task: TaskRecord): Promise<void> {
  const result = await st.act('remind', task.id);
  if (result.ok !== false) toast('Nudge sent.', 'ok');
}

/** A cancelled prompt records nothing; the success text shows only once the service accepted it. */
export async function recordDecision(
  st: Store,
  task: TaskRecord,
  me: string,
  ask: (q: string) => string | null = askText,
): Promise<void> {
  const choice = ask('What was decided?');
  if (choice === null) return;
  const result = await st.put('decision', {
    title: withinLimit(`Decision on ${task.title}`, TEXT_LIMITS.recordText),
    choice,
    ts: Date.now(),
    taskId: task.id,
    approvedBy: me,
  });
  if (result.ok && !result.queued) toast('Decision recorded.', 'ok');
}

export function duplicate(st: Store, task: TaskRecord): void {
  void st.put('task', duplicateTask(task));
}

export function blockTask(st: Store, task: TaskRecord, ask: (q: string) => string | null = askText): void {
  const reason = ask('What is blocking it?');
  if (reason === null) return;
  void st.patch('task', task.id, { status: 'blocked', blockedReason: reason });
}

export function requestChanges(st: Store, task: TaskRecord, ask: (q: string) => string | null = askText): void {
  const note = ask('What needs to change?');
  if (note) void changeTaskStatus(st, task, 'in_progress', { note });
}

export function deleteTask(
  st: Store,
  task: TaskRecord,
  onDeleted: () => void,
  ask: (q: string) => boolean = confirm,
): void {
  if (!ask(`Delete "${task.title}"? This cannot be undone.`)) return;
  void st.del('task', task.id);
  onDeleted();
}
