// The row of task actions at the foot of the Details tab.
import type { DrawerContext } from './drawerContext';
import { changeTaskStatus, deleteTask, duplicate, recordDecision } from './taskActions';

export function TaskActionsRow(props: { ctx: DrawerContext }) {
  const { task, st, me, rights } = props.ctx;
  return (
    <div class="row" style={{ marginTop: '12px' }}>
      <button type="button" class="btn ghost sm" onClick={() => void recordDecision(st, task, me)}>
        Record Decision
      </button>
      {rights.manage && (
        <>
          <button type="button" class="btn ghost sm" onClick={() => duplicate(st, task)}>
            Duplicate
          </button>
          {task.status !== 'cancelled' && (
            <button type="button" class="btn ghost sm" onClick={() => void changeTaskStatus(st, task, 'cancelled')}>
              Cancel Task
            </button>
          )}
          <button type="button" class="btn danger sm" onClick={() => deleteTask(st, task, props.ctx.close)}>
            Delete
          </button>
        </>
      )}
    </div>
  );
}
