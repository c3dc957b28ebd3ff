// The status buttons, for those who may update the task.
import { isOpenTask } from '../../../model';
import type { DrawerContext } from './drawerContext';
import { blockTask, changeTaskStatus, nudgeOwner } from './taskActions';

// After a status change the buttons move: the second click of a double click on
// "▶ Start" would land on "✓ Mark Complete". Only the first click of a quick
// series counts (a key press has detail 0).
const firstClickOnly = (action: () => void) => (event: MouseEvent) => {
  if (event.detail <= 1) action();
};

export function StatusButtons(props: { ctx: DrawerContext; proofNote: string }) {
  const { task, st, me, lead } = props.ctx;
  const status = task.status ?? 'not_started';
  const open = isOpenTask(task);
  const following = (task.followers ?? []).includes(me);
  const set = (to: Parameters<typeof changeTaskStatus>[2], proofNote?: string) =>
    firstClickOnly(() => void changeTaskStatus(st, task, to, { proofNote }));
  const followers = following ? (task.followers ?? []).filter((id) => id !== me) : [...(task.followers ?? []), me];

  return (
    <div class="row">
      {status === 'not_started' && (
        <button type="button" class="btn pri" onClick={set('in_progress')}>
          ▶ Start
        </button>
      )}
      {open && status !== 'awaiting_approval' && (
        <button
          type="button"
          class="btn pri"
          onClick={set('completed', task.proof === 'note' ? props.proofNote : undefined)}
        >
          ✓ Mark Complete
        </button>
      )}
      {open && status !== 'blocked' && (
        <button type="button" class="btn" onClick={firstClickOnly(() => blockTask(st, task))}>
          ⛔ Blocked
        </button>
      )}
      {status === 'blocked' && (
        <button type="button" class="btn" onClick={set('in_progress')}>
          Unblock
        </button>
      )}
      {status === 'not_started' && (
        <button type="button" class="btn ghost" onClick={set('pending')}>
          Pending
        </button>
      )}
      {!open && (
        <button type="button" class="btn ghost" onClick={set('in_progress')}>
          Reopen
        </button>
      )}
      {lead && open && task.ownerId !== me && (
        <button type="button" class="btn ghost" onClick={firstClickOnly(() => void nudgeOwner(st, task))}>
          🔔 Nudge Owner
        </button>
      )}
      <button type="button" class="btn ghost" onClick={firstClickOnly(() => props.ctx.patch({ followers }))}>
        {following ? 'Unfollow' : 'Follow'}
      </button>
    </div>
  );
}
