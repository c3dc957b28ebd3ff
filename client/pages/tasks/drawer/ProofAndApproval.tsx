// The proof card and the approval card of the drawer.
import { isOpenTask } from '../../../model';
import type { DrawerContext } from './drawerContext';
import { FileChooser } from './FileChooser';
import { changeTaskStatus, requestChanges } from './taskActions';
import { completerName } from './taskRules';
import { TEXT_LIMITS } from '../../../service';

export function ProofCard(props: { ctx: DrawerContext; note: string; onNote: (note: string) => void }) {
  const { task } = props.ctx;
  const proof = task.proof ?? 'none';
  if (proof === 'none' || !isOpenTask(task)) return null;
  return (
    <div class="card">
      <div class="small">
        <b>Proof of completion needed: {proof}</b>
      </div>
      {proof === 'note' ? (
        <input
          class="in"
          placeholder="Describe what was done"
          aria-label="Describe what was done"
          maxLength={TEXT_LIMITS.recordText}
          value={props.note}
          onInput={(e) => props.onNote((e.currentTarget as HTMLInputElement).value)}
        />
      ) : (
        <div class="row small">
          {(task.proofIds ?? []).length} attached ·
          <FileChooser
            small
            accept={proof === 'photo' ? 'image/*' : undefined}
            capture={proof === 'photo' ? 'environment' : undefined}
            onFile={(file) => props.ctx.attach(file, true)}
          >
            {proof === 'photo' ? '📷 Take/Add Photo' : 'Attach File'}
          </FileChooser>
        </div>
      )}
    </div>
  );
}

export function ApprovalCard(props: { ctx: DrawerContext }) {
  const { task, s, st, rights } = props.ctx;
  if (!rights.approve) return null;
  return (
    <div class="card" style={{ borderColor: 'var(--gold)' }}>
      <b>Approval Required</b>
      <p class="muted">Marked completed by {completerName(s, task)}. Review the checklist and proof below.</p>
      <div class="row">
        <button
          type="button"
          class="btn pri"
          onClick={() => void changeTaskStatus(st, task, 'completed', { note: 'Approved' })}
        >
          Approve
        </button>
        <button type="button" class="btn" onClick={() => requestChanges(st, task)}>
          Request Changes
        </button>
      </div>
    </div>
  );
}
