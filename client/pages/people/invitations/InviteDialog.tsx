// Making an invitation: a role, who it is for, how long and how often it works.
import { useState } from 'preact/hooks';
import { Modal, useEvent } from '../../../frame';
import { ROLE_LABELS } from '../../../model';
import type { RoleId } from '../../../model';
import { TEXT_LIMITS, toast } from '../../../service';
import { createInvitation, failureText } from './invitesApi';

interface InviteDraft {
  role: RoleId;
  label: string;
  days: string;
  maxUses: string;
}

/** A number field's text as sent: an emptied field is 0; the service judges the rest. */
const numberOf = (text: string) => (text.trim() === '' ? 0 : Number(text));

export function InviteDialog(props: { onClose: () => void }) {
  const { st, m } = useEvent();
  const [form, setForm] = useState<InviteDraft>({ role: 'member', label: '', days: '30', maxUses: '50' });
  const [sending, setSending] = useState(false);
  const roles = (Object.keys(ROLE_LABELS) as RoleId[]).filter((r) => r !== 'admin' || m?.role === 'admin');
  const set = (fields: Partial<InviteDraft>) => setForm((f) => ({ ...f, ...fields }));
  const create = () => {
    setSending(true);
    createInvitation(st.eid, { ...form, days: numberOf(form.days), maxUses: numberOf(form.maxUses) }).then(
      () => {
        toast('Invitation created.', 'ok');
        props.onClose();
      },
      (error) => {
        setSending(false);
        toast(failureText(error), 'bad');
      },
    );
  };
  return (
    <Modal title="Invite People" onClose={props.onClose}>
      <div class="col">
        <p class="muted small">
          Make a link or QR code. Anyone who opens it signs in with their e-mail and joins with this role. You can
          revoke it any time.
        </p>
        <label class="f">
          Role
          <select
            class="in"
            value={form.role}
            onChange={(e) => set({ role: (e.currentTarget as HTMLSelectElement).value as RoleId })}
          >
            {roles.map((r) => (
              <option key={r} value={r}>
                {ROLE_LABELS[r]}
              </option>
            ))}
          </select>
        </label>
        <label class="f">
          Label (who it is for)
          <input
            class="in"
            value={form.label}
            maxLength={TEXT_LIMITS.invitationLabel}
            placeholder="e.g. Decoration team, Family, Caterer"
            onInput={(e) => set({ label: (e.currentTarget as HTMLInputElement).value })}
          />
        </label>
        <div class="grid g2">
          <label class="f">
            Expires after (days)
            <input
              class="in"
              type="number"
              value={form.days}
              onInput={(e) => set({ days: (e.currentTarget as HTMLInputElement).value })}
            />
          </label>
          <label class="f">
            Maximum uses
            <input
              class="in"
              type="number"
              value={form.maxUses}
              onInput={(e) => set({ maxUses: (e.currentTarget as HTMLInputElement).value })}
            />
          </label>
        </div>
        <div class="row">
          <button type="button" class="btn pri" disabled={sending} onClick={create}>
            Create Invitation
          </button>
        </div>
      </div>
    </Modal>
  );
}
