// The guest's own page, reached by the private link without any sign-in: the
// invitation, announcements for guests, the reply form, the guest schedule with
// its live delays and, once accepted, the check-in code. It reloads every minute.
import { useEffect, useRef, useState } from 'preact/hooks';
import { countdownLabel, formatDateTime, timeFormatter } from '../../../model';
import { CheckInQr } from './CheckInQr';
import { loadRsvpPage, RSVP_CHOICES, sendRsvpReply, type RsvpPageData, type RsvpReply } from './rsvpApi';

export const RELOAD_MS = 60_000;

/** A route segment as the link meant it: links encode their values. */
function routeValue(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

function replyOf(guest: RsvpPageData['guest']): RsvpReply {
  return {
    rsvp: guest.rsvp,
    adults: guest.adults ?? 1,
    children: guest.children ?? 0,
    meal: guest.meal ?? '',
    dietary: guest.dietary ?? '',
  };
}

export function RsvpPage(props: { eventId: string; token: string }) {
  const eventId = routeValue(props.eventId);
  const token = routeValue(props.token);
  const [data, setData] = useState<RsvpPageData | null>(null);
  const [error, setError] = useState('');
  const [reloadError, setReloadError] = useState('');
  const [form, setForm] = useState<RsvpReply | null>(null);
  const [sent, setSent] = useState(false);
  const [sendError, setSendError] = useState('');
  const [sending, setSending] = useState(false);
  const shown = useRef(true);
  const hadData = useRef(false);

  // Once the page has good data, a failed reload keeps it on screen (check-in code included).
  const load = async () => {
    try {
      const next = await loadRsvpPage(eventId, token);
      if (!shown.current) return;
      setData(next);
      setReloadError('');
      if (!hadData.current) setForm(replyOf(next.guest));
      hadData.current = true;
    } catch (e) {
      if (!shown.current) return;
      if (hadData.current) setReloadError((e as Error).message);
      else setError((e as Error).message);
    }
  };

  useEffect(() => {
    shown.current = true;
    void load();
    const timer = setInterval(() => void load(), RELOAD_MS);
    return () => {
      shown.current = false;
      clearInterval(timer);
    };
  }, [eventId, token]);

  // A reply that fails keeps the form as the guest filled it.
  const send = async () => {
    if (!data || !form) return;
    setSending(true);
    setSendError('');
    try {
      await sendRsvpReply(eventId, token, data.guest, form);
      if (!shown.current) return;
      setSent(true);
      await load();
    } catch (e) {
      if (shown.current) setSendError((e as Error).message);
    } finally {
      if (shown.current) setSending(false);
    }
  };

  if (error) {
    return (
      <div class="center">
        <div class="card col">
          <h1>Invitation Not Found</h1>
          <p class="muted">{error}</p>
        </div>
      </div>
    );
  }
  if (!data || !form) return <div class="center muted">Loading invitation…</div>;

  const { event, guest } = data;
  const time = timeFormatter(event.tz);
  const set = (fields: Partial<RsvpReply>) => setForm({ ...form, ...fields });
  return (
    <main style={{ maxWidth: '680px', margin: '0 auto', padding: '18px' }} class="col">
      <div class="card" style={{ textAlign: 'center', borderTop: `4px solid ${event.color || 'var(--gold)'}` }}>
        <div class="small muted">You are invited</div>
        <h1>{event.title}</h1>
        <div class="gold" style={{ fontWeight: 700 }}>
          {countdownLabel(event.start)}
        </div>
        <div>{formatDateTime(event.start, event.tz)}</div>
        {event.venue && (
          <div class="muted">
            📍 {event.venue}
            {event.address ? `, ${event.address}` : ''}
          </div>
        )}
        {event.info && <p style={{ whiteSpace: 'pre-line' }}>{event.info}</p>}
      </div>
      {reloadError && (
        <p class="small muted" role="status">
          Not updated just now ({reloadError}); trying again in a minute.
        </p>
      )}
      {data.announcements.map((a, i) => (
        <div
          key={i}
          class="card"
          style={a.priority === 'critical' || a.priority === 'urgent' ? { borderColor: 'var(--bad)' } : undefined}
        >
          <b>📣 {a.title}</b>
          <div>{a.body}</div>
        </div>
      ))}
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
            <TextInput label="Meal preference" value={form.meal} onInput={(meal) => set({ meal })} />
            <TextInput label="Allergies / dietary needs" value={form.dietary} onInput={(dietary) => set({ dietary })} />
          </div>
        )}
        <button type="button" class="btn pri" disabled={sending} onClick={() => void send()}>
          Send Reply
        </button>
        {sendError && (
          <p role="alert" style={{ margin: 0, color: 'var(--bad)' }}>
            Your reply did not go through: {sendError}
          </p>
        )}
        {guest.table && (
          <div>
            Your table: <b>{guest.table}</b>
          </div>
        )}
      </div>
      {data.schedule.length > 0 && (
        <div class="card col">
          <h2 style={{ margin: 0 }}>Schedule</h2>
          {data.schedule.map((item, i) => (
            <div key={i} class="row" style={{ flexWrap: 'nowrap', alignItems: 'baseline' }}>
              <b style={{ width: '84px', flex: 'none' }}>{time(item.start)}</b>
              <span class="grow">
                {item.title}
                {item.location && <span class="small muted"> · {item.location}</span>}
              </span>
              <DelayChip mins={item.delayMins} />
              {item.status === 'live' && <span class="chip ok">Now</span>}
            </div>
          ))}
        </div>
      )}
      {guest.rsvp === 'accepted' && (
        <div class="card col" style={{ alignItems: 'center', textAlign: 'center' }}>
          <h2 style={{ margin: 0 }}>Your Check-In Code</h2>
          <CheckInQr text={location.href} />
          <div class="small muted">
            {typeof guest.checkedIn === 'number' ? '✓ You are checked in. Enjoy!' : 'Show this at the entrance.'}
          </div>
        </div>
      )}
      <div class="small muted" style={{ textAlign: 'center' }}>
        Made with Quorvel · <span class="by">by Halvenor</span>
      </div>
    </main>
  );
}

function DelayChip(props: { mins: number | null | undefined }) {
  const mins = props.mins ?? 0;
  if (mins > 0) return <span class="chip warn">{mins} min later</span>;
  if (mins < 0) return <span class="chip warn">{-mins} min earlier</span>;
  return null;
}

/** A number of people: an emptied field counts 0. */
function CountField(props: { label: string; value: number | null | undefined; onInput: (n: number) => void }) {
  return (
    <label class="f">
      {props.label}
      <input
        class="in"
        type="number"
        min={0}
        value={props.value ?? 0}
        onInput={(e) => {
          const n = Number((e.currentTarget as HTMLInputElement).value);
          props.onInput(Number.isFinite(n) ? n : 0);
        }}
      />
    </label>
  );
}

function TextInput(props: { label: string; value: string | undefined; onInput: (text: string) => void }) {
  return (
    <label class="f">
      {props.label}
      <input
        class="in"
        value={props.value ?? ''}
        onInput={(e) => props.onInput((e.currentTarget as HTMLInputElement).value)}
      />
    </label>
  );
}
