// Adds or edits one vendor.
import { useState } from 'preact/hooks';
import { liveItems, type VendorRecord, type VendorStatus } from '../../model';
import { DateTimeField, Modal, useEvent, FormButtons, NumberField, SelectField, TextField } from '../../frame';
import { patchFields, putFields } from './draft';
import { VENDOR_CATEGORIES, VENDOR_STATUS_CHIPS } from './vendors';

type VendorDraft = { [K in keyof VendorRecord]?: VendorRecord[K] | null };

export function VendorForm(props: { v: VendorDraft; onClose: () => void }) {
  const { s, st } = useEvent();
  const [form, setForm] = useState<VendorDraft>(() => ({ ...props.v }));
  const set = (fields: VendorDraft) => setForm((f) => ({ ...f, ...fields }));
  const id = props.v.id;
  const text = (key: 'name' | 'service' | 'contact' | 'phone' | 'email' | 'notes') => (t: string) => set({ [key]: t });
  // An edited amount holds what was typed, 0 once emptied.
  const money = (key: 'quote' | 'deposit' | 'paid') => (n: number | undefined) => set({ [key]: n ?? 0 });

  const save = () => {
    if (id) void st.patch('vendor', id, patchFields(form));
    else void st.put('vendor', putFields(form));
    props.onClose();
  };
  const remove = () => {
    if (!confirm('Delete this vendor?')) return;
    void st.del('vendor', id!);
    props.onClose();
  };

  return (
    <Modal title={id ? 'Edit Vendor' : 'Add Vendor'} onClose={props.onClose} wide>
      <div class="col">
        <div class="grid g2">
          <TextField label="Business Name" value={form.name} onInput={text('name')} />
          <SelectField
            label="Category"
            value={form.category}
            options={VENDOR_CATEGORIES}
            onChange={(category) => set({ category })}
          />
          <TextField label="Service" value={form.service} onInput={text('service')} />
          <TextField label="Contact Person" value={form.contact} onInput={text('contact')} />
          <TextField label="Phone" type="tel" value={form.phone} onInput={text('phone')} />
          <TextField label="E-mail" type="email" value={form.email} onInput={text('email')} />
          <NumberField label="Quote" value={form.quote} onInput={money('quote')} />
          <NumberField label="Deposit" value={form.deposit} onInput={money('deposit')} />
          <NumberField label="Paid So Far" value={form.paid} onInput={money('paid')} />
          <DateTimeField label="Payment Due" value={form.payDue} onChange={(t) => set({ payDue: t ?? null })} />
          <DateTimeField
            label="Arrival On The Day"
            value={form.arrival}
            onChange={(t) => set({ arrival: t ?? null })}
          />
          <SelectField
            label="Status"
            value={form.status}
            options={Object.keys(VENDOR_STATUS_CHIPS)}
            onChange={(status) => set({ status: status as VendorStatus })}
          />
        </div>
        <label class="f">
          Related Tasks
          <select
            class="in"
            multiple
            style={{ minHeight: '90px' }}
            onChange={(e) =>
              set({
                taskIds: [...(e.currentTarget as HTMLSelectElement).selectedOptions].map((o) => o.value),
              })
            }
          >
            {liveItems(s.task).map((t) => (
              <option key={t.id} value={t.id} selected={(form.taskIds ?? []).includes(t.id)}>
                {t.title}
              </option>
            ))}
          </select>
        </label>
        <TextField label="Notes" value={form.notes} onInput={text('notes')} />
        <FormButtons canSave={!!form.name} onSave={save} onDelete={id ? remove : undefined} />
      </div>
    </Modal>
  );
}
