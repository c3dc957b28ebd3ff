// The board's one operation: a status change with nothing else. The client
// checks no right here; the service decides.
import type { EventState, TaskStatus } from '../../../model';
import { toast } from '../../../service';
import type { EventStoreView } from '../../../service';

export async function moveTask(
  st: Pick<EventStoreView, 'patch'>,
  s: EventState,
  id: string,
  status: TaskStatus,
): Promise<void> {
  const task = s.task[id];
  if (!task || task.status === status) return;
  const result = await st.patch('task', id, { status });
  if (result.status === 'awaiting_approval') toast('Sent for approval.', 'ok');
}
