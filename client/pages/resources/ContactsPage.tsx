// The phone book for the day, with the "Contact" dialog for leads.
import { useState } from 'preact/hooks';
import { EmptyState, Modal, useEvent, FormButtons, TextField, mailHref, telHref } from '../../frame';
import { CONTACT_CATEGORIES, contactEntries, groupByCategory } from './contacts';

const CONTACT_FIELDS = ['name', 'category', 'phone', 'email', 'notes'] as const;
type ContactDraft = Record<(typeof CONTACT_FIELDS)[number], string>;

export function ContactsPage() {
  const { s, lead } = useEvent();
  const [adding, setAdding] = useState(false);
  const groups = groupByCategory(contactEntries(s));
  return (
    <div class="col">
      <div class="top row">
        <h1 class="grow">Event Contacts</h1>
        {lead && (
          <button type="button" class="btn pri" onClick={() => setAdding(true)}>
            + Contact
          </button>
        )}
      </div>
      {groups.length === 0 && (
        <EmptyState>
          Add the numbers everyone needs on the day: coordinator, venue manager, caterer, security, first aid.
        </EmptyState>
      )}
      {groups.map(([category, entries]) => (
        <div key={category} class="card" data-category={category}>
          <h2>{category}</h2>
          <div class="grid g3">
            {entries.map((e) => (
              <div key={e.id} class="col">
                <b>{e.name}</b>
                {e.phone && (
                  <a class="btn sm" href={telHref(e.phone)}>
                    📞 {e.phone}
                  </a>
                )}
                {e.email && (
                  <a class="small" href={mailHref(e.email)}>
                    {e.email}
                  </a>
                )}
                {e.notes && <div class="small muted">{e.notes}</div>}
              </div>
            ))}
          </div>
        </div>
      ))}
      {adding && <ContactDialog onClose={() => setAdding(false)} />}
    </div>
  );
}

function ContactDialog(props: { onClose: () => void }) {
  const { st } = useEvent();
  const [form, setForm] = useState<ContactDraft>({
    name: '',
    category: 'Emergency Contact',
    phone: '',
    email: '',
    notes: '',
  });
  const save = () => {
    void st.put('contact', { ...form });
    props.onClose();
  };
  return (
    <Modal title="Contact" onClose={props.onClose}>
      <div class="col">
        {CONTACT_FIELDS.map((key) => (
          <TextField
            key={key}
            label={key[0].toUpperCase() + key.slice(1)}
            value={form[key]}
            list={key === 'category' ? 'contact-categories' : undefined}
            onInput={(text) => setForm((f) => ({ ...f, [key]: text }))}
          />
        ))}
        <datalist id="contact-categories">
          {CONTACT_CATEGORIES.map((c) => (
            <option key={c} value={c} />
          ))}
        </datalist>
        <FormButtons canSave onSave={save} />
      </div>
    </Modal>
  );
}
