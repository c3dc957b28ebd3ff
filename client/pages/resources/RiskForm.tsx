// Adds or edits one risk.
import { useState } from 'preact/hooks';
import type { RiskLevel, RiskRecord, RiskStatus } from '../../model';
import { Modal, PersonSelect, useEvent, FormButtons, SelectField, TextField } from '../../frame';
import { patchFields, putFields } from './draft';
import { RISK_LEVEL_IDS, RISK_STATUSES } from './risks';
import { TEXT_LIMITS } from '../../service';

type RiskDraft = { [K in keyof RiskRecord]?: RiskRecord[K] | null };

export function RiskForm(props: { r: RiskDraft; onClose: () => void }) {
  const { s, st } = useEvent();
  const [form, setForm] = useState<RiskDraft>(() => ({ ...props.r }));
  const set = (fields: RiskDraft) => setForm((f) => ({ ...f, ...fields }));
  const id = props.r.id;

  const save = () => {
    if (id) void st.patch('risk', id, patchFields(form));
    else void st.put('risk', putFields(form));
    props.onClose();
  };
  const remove = () => {
    void st.del('risk', id!);
    props.onClose();
  };

  return (
    <Modal title={id ? 'Edit Risk' : 'New Risk'} onClose={props.onClose}>
      <div class="col">
        <TextField label="Risk" value={form.title} onInput={(title) => set({ title })} />
        <div class="grid g2">
          <SelectField
            label="Probability"
            value={form.probability}
            options={RISK_LEVEL_IDS}
            onChange={(p) => set({ probability: p as RiskLevel })}
          />
          <SelectField
            label="Impact"
            value={form.impact}
            options={RISK_LEVEL_IDS}
            onChange={(i) => set({ impact: i as RiskLevel })}
          />
          <SelectField
            label="Status"
            value={form.status}
            options={RISK_STATUSES}
            onChange={(status) => set({ status: status as RiskStatus })}
          />
          <PersonSelect s={s} label="Owner" value={form.ownerId} onChange={(u) => set({ ownerId: u ?? null })} />
        </div>
        <label class="f">
          Mitigation / Plan B
          <textarea
            class="in"
            value={form.mitigation ?? ''}
            maxLength={TEXT_LIMITS.recordText}
            onInput={(e) => set({ mitigation: (e.currentTarget as HTMLTextAreaElement).value })}
          />
        </label>
        <TextField
          label="Warning Sign"
          value={form.trigger}
          placeholder="e.g. Forecast above 60% rain 3 days out"
          onInput={(trigger) => set({ trigger })}
        />
        <FormButtons canSave={!!form.title} onSave={save} onDelete={id ? remove : undefined} />
      </div>
    </Modal>
  );
}
