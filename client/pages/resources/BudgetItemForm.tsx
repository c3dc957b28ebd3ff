// Adds or edits one budget item, with its receipts and quotes.
import { useState } from 'preact/hooks';
import { liveItems, type BudgetItem } from '../../model';
import { DateTimeField, Modal, useEvent, FormButtons, NumberField, SelectField, TextField } from '../../frame';
import { eventFileUrl } from '../../service';
import { patchFields, putFields } from './draft';
import { attachReceipts } from './receipts';

type BudgetDraft = { [K in keyof BudgetItem]?: BudgetItem[K] | null };

export function BudgetItemForm(props: { b: BudgetDraft; onClose: () => void }) {
  const { s, st } = useEvent();
  const [form, setForm] = useState<BudgetDraft>(() => ({ ...props.b }));
  const [chosen, setChosen] = useState<File[]>([]);
  const set = (fields: BudgetDraft) => setForm((f) => ({ ...f, ...fields }));
  const id = props.b.id;
  // A cleared amount is sent as null so that the service clears it.
  const amount = (key: 'planned' | 'estimate' | 'actual' | 'paid') => (n: number | undefined) =>
    set({ [key]: n ?? null });

  const save = () => {
    const saved = id
      ? st.patch('budget', id, patchFields(form)).then((r) => ({ ...r, id }))
      : st.put('budget', putFields(form));
    void attachReceipts(st, saved, chosen);
    props.onClose();
  };
  const remove = () => {
    if (!confirm('Delete?')) return;
    void st.del('budget', id!);
    props.onClose();
  };

  return (
    <Modal title={id ? 'Edit Budget Item' : 'Add Budget Item'} onClose={props.onClose} wide>
      <div class="col">
        <div class="grid g2">
          <TextField label="Category" value={form.category} onInput={(category) => set({ category })} />
          <TextField label="Item" value={form.label} onInput={(label) => set({ label })} />
          <NumberField label="Planned" value={form.planned} onInput={amount('planned')} />
          <NumberField label="Estimated Cost" value={form.estimate} onInput={amount('estimate')} />
          <NumberField label="Actual Cost" value={form.actual} onInput={amount('actual')} />
          <NumberField label="Paid" value={form.paid} onInput={amount('paid')} />
          <DateTimeField label="Payment Due" value={form.due} onChange={(t) => set({ due: t ?? null })} />
          <SelectField
            label="Vendor"
            value={form.vendorId}
            options={liveItems(s.vendor).map((v) => [v.id, v.name])}
            onChange={(vendorId) => set({ vendorId: vendorId || null })}
          >
            <option value="">— None —</option>
          </SelectField>
        </div>
        <label class="f">
          Receipt / Quote
          <input
            class="in"
            type="file"
            onChange={(e) => {
              const input = e.currentTarget as HTMLInputElement;
              const file = input.files?.[0];
              input.value = '';
              if (file) setChosen((list) => [...list, file]);
            }}
          />
        </label>
        <div class="row" style={{ flexWrap: 'wrap' }}>
          {(form.files ?? []).map((fileId) => {
            const f = s.file[fileId];
            if (!f || f.del) return null;
            return (
              <a
                key={fileId}
                class="chip"
                href={eventFileUrl(st.eid, fileId)}
                target="_blank"
                rel="noopener noreferrer"
              >
                📎 {f.name}
              </a>
            );
          })}
          {chosen.map((file, i) => (
            <span key={i} class="chip muted">
              📎 {file.name} (uploads on Save)
            </span>
          ))}
        </div>
        <FormButtons canSave={!!form.label} onSave={save} onDelete={id ? remove : undefined} />
      </div>
    </Modal>
  );
}
