// The status buttons, for those who may update the task.
import { useRef } from 'preact/hooks';
import { isOpenTask } from '../../../model';
import type { DrawerContext } from './drawerContext';
import { blockTask, changeTaskStatus, nudgeOwner } from './taskActions';

// After a status change the buttons move: the second click of a double click on
// "▶ Start" would land on "✓ Mark Complete". Clicks this soon after a change are
// taken as meant for the buttons that were there before.
const SETTLE_MS = 500;

/** Wraps click handlers so that they do nothing within SETTLE_MS of `key` changing. */
function useSettledClicks(key: string) {
  const changed = useRef({ key, at: -Infinity });
  if (changed.current.key !== key) changed.current = { key, at: performance.now() };
  return (action: () => void) => () => {
    if (performance.now() - changed.current.at >= SETTLE_MS) action();
  };
}

export function StatusButtons(props: { ctx: DrawerContext; proofNote: string }) {
  const { task, st, me, lead } = props.ctx;
  const status = task.status ?? 'not_started';
  const open = isOpenTask(task);
  const following = (task.followers ?? []).includes(me);
  const settled = useSettledClicks(status);
  const set = (to: Parameters<typeof changeTaskStatus>[2], proofNote?: string) =>
    settled(() => void changeTaskStatus(st, task, to, { proofNote }));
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
        <button type="button" class="btn" onClick={settled(() => blockTask(st, task))}>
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
        <button type="button" class="btn ghost" onClick={settled(() => void nudgeOwner(st, task))}>
          🔔 Nudge Owner
        </button>
      )}
      <button type="button" class="btn ghost" onClick={settled(() => props.ctx.patch({ followers }))}>
        {following ? 'Unfollow' : 'Follow'}
      </button>
    </div>
  );
}
