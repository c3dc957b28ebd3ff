// The guest's reply: coming, maybe or not, and for those coming the party and
// meal. It is filled once from the first load; later reloads leave unsent
// choices alone. A reply that fails keeps the form as the guest filled it.
// It belongs to one guest's link: while another link loads the page shows none,
// so that link gets a new one.
import { useState } from 'preact/hooks';
import { TextField } from '../../../frame';
import { changedAnswers, RSVP_CHOICES, sendRsvpReply, type RsvpPageData, type RsvpReply } from './rsvpApi';
import { GUEST_PARTY_MAX, TEXT_LIMITS } from '../../../service';

function replyOf(guest: RsvpPageData['guest']): RsvpReply {
  return {
    rsvp: guest.rsvp,
    adults: guest.adults ?? 1,
    children: guest.children ?? 0,
    meal: guest.meal ?? '',
    dietary: guest.dietary ?? '',
  };
}

export function ReplyCard(props: {
  eventId: string;
  token: string;
  /** The guest's record as last loaded. */
  guest: RsvpPageData['guest'];
  onSent: () => Promise<void>;
}) {
  const { guest } = props;
  /** The answers as the form was filled, or as last sent: what the guest changes is measured from them. */
  const [opened, setOpened] = useState(() => replyOf(guest));
  const [form, setForm] = useState(opened);
  const [sent, setSent] = useState(false);
  const [failure, setFailure] = useState('');
  const [sending, setSending] = useState(false);
  const set = (fields: Partial<RsvpReply>) => setForm({ ...form, ...fields });

  const send = async () => {
    setSending(true);
    setFailure('');
    try {
      await sendRsvpReply(props.eventId, props.token, guest, changedAnswers(opened, form));
      setOpened(form);
      setSent(true);
      await props.onSent();
    } catch (e) {
      setFailure((e as Error).message);
    } finally {
      setSending(false);
    }
  };

  return (
    <div class="card col">
      <h2 style={{ margin: 0 }}>Hello, {guest.name}</h2>
      {sent && (
        <div class="gold" role="status">
          Thank you — your reply is saved.
        </div>
      )}
      <div class="row" style={{ flexWrap: 'wrap' }}>
        {RSVP_CHOICES.map(([id, label]) => (
          <button
            key={id}
            type="button"
            class={form.rsvp === id ? 'btn pri' : 'btn'}
            aria-pressed={form.rsvp === id}
            onClick={() => set({ rsvp: id })}
          >
            {label}
          </button>
        ))}
      </div>
      {form.rsvp === 'accepted' && (
        <div class="grid" style={{ gridTemplateColumns: 'repeat(2, minmax(0, 1fr))' }}>
          <CountField label="Adults" value={form.adults} onInput={(adults) => set({ adults })} />
          <CountField label="Children" value={form.children} onInput={(children) => set({ children })} />
          <TextField
            label="Meal preference"
            value={form.meal}
            maxLength={TEXT_LIMITS.guestAnswer}
            onInput={(meal) => set({ meal })}
          />
          <TextField
            label="Allergies / dietary needs"
            value={form.dietary}
            maxLength={TEXT_LIMITS.guestAnswer}
            onInput={(dietary) => set({ dietary })}
          />
        </div>
      )}
      <button type="button" class="btn pri" disabled={sending} onClick={() => void send()}>
        Send Reply
      </button>
      {failure && (
        <p role="alert" style={{ margin: 0, color: 'var(--bad)' }}>
          Your reply did not go through: {failure}
        </p>
      )}
      {guest.table && (
        <div>
          Your table: <b>{guest.table}</b>
        </div>
      )}
    </div>
  );
}

/** A number of people: an emptied field counts 0. */
function CountField(props: { label: string; value: number | null | undefined; onInput: (n: number) => void }) {
  // The browser shows a larger party the team set as it is; the service keeps it while unchanged.
  return (
    <label class="f">
      {props.label}
      <input
        class="in"
        type="number"
        min={0}
        max={GUEST_PARTY_MAX}
        value={props.value ?? 0}
        onInput={(e) => {
          const n = Number((e.currentTarget as HTMLInputElement).value);
          props.onInput(Number.isFinite(n) ? n : 0);
        }}
      />
    </label>
  );
}
