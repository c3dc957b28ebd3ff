// Adds or edits one guest.
import { useState } from 'preact/hooks';
import { Modal, useEvent, FormButtons, NumberField, SelectField, TextField } from '../../../frame';
import type { GuestRecord, RsvpState } from '../../../model';
import { GUEST_PARTY_MAX, TEXT_LIMITS } from '../../../service';
import { RSVP_STATES, rsvpLabel } from './guestList';

type GuestDraft = Partial<GuestRecord>;
type TextKey = 'name' | 'household' | 'email' | 'phone' | 'meal' | 'dietary' | 'table' | 'side' | 'notes';

const RSVP_OPTIONS = RSVP_STATES.map((id) => [id, rsvpLabel(id)] as [string, string]);

/**
 * The fields the form changed. Sending only these keeps a reply or check-in
 * that arrived while the form was open: the form's older copy of those fields
 * does not overwrite them.
 */
export function changedGuestFields(opened: GuestDraft, edited: GuestDraft): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(edited)) {
    if (value !== opened[key as keyof GuestDraft]) out[key] = value;
  }
  return out;
}

export function GuestForm(props: { guest: GuestDraft; onClose: () => void }) {
  const { st } = useEvent();
  const [form, setForm] = useState<GuestDraft>(() => ({ ...props.guest }));
  const set = (fields: GuestDraft) => setForm((f) => ({ ...f, ...fields }));
  const id = props.guest.id;
  const text = (key: TextKey) => (value: string) => set({ [key]: value });
  const count = (key: 'adults' | 'children') => (n: number | undefined) => set({ [key]: n ?? 0 });

  const save = () => {
    const changes = changedGuestFields(props.guest, form);
    if (id) {
      if (Object.keys(changes).length) void st.patch('guest', id, changes);
    } else void st.put('guest', form);
    props.onClose();
  };
  const remove = () => {
    if (!confirm('Delete this guest?')) return;
    void st.del('guest', id!);
    props.onClose();
  };

  return (
    <Modal title={id ? 'Edit Guest' : 'Add Guest'} onClose={props.onClose} wide>
      <div class="col">
        <div class="grid g2">
          <TextField label="Name" value={form.name} onInput={text('name')} />
          <TextField label="Family / Household" value={form.household} onInput={text('household')} />
          <TextField label="E-mail" type="email" value={form.email} onInput={text('email')} />
          <TextField label="Phone" type="tel" value={form.phone} onInput={text('phone')} />
          <NumberField label="Adults" value={form.adults} min={0} max={GUEST_PARTY_MAX} onInput={count('adults')} />
          <NumberField
            label="Children"
            value={form.children}
            min={0}
            max={GUEST_PARTY_MAX}
            onInput={count('children')}
          />
          <TextField label="Meal" value={form.meal} maxLength={TEXT_LIMITS.guestAnswer} onInput={text('meal')} />
          <TextField
            label="Dietary Needs"
            value={form.dietary}
            maxLength={TEXT_LIMITS.guestAnswer}
            onInput={text('dietary')}
          />
          <TextField label="Table" value={form.table} onInput={text('table')} />
          <TextField label="Side / Group" value={form.side} onInput={text('side')} />
          <SelectField
            label="RSVP"
            value={form.rsvp}
            options={RSVP_OPTIONS}
            onChange={(rsvp) => set({ rsvp: rsvp as RsvpState })}
          />
        </div>
        <TextField label="Notes" value={form.notes} onInput={text('notes')} />
        <FormButtons canSave={!!form.name} onSave={save} onDelete={id ? remove : undefined} />
      </div>
    </Modal>
  );
}
