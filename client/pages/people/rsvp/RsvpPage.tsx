// The guest's own page, reached by the private link without any sign-in: the
// invitation, announcements for guests, the reply form, the guest schedule with
// its live delays and, once the stored reply is accepted, the check-in code.
import { countdownLabel, formatDateTime } from '../../../model';
import { CheckInQr } from './CheckInQr';
import { GuestSchedule } from './GuestSchedule';
import { ReplyCard } from './ReplyCard';
import type { RsvpPageData } from './rsvpApi';
import { useRsvpPage } from './useRsvpPage';

/** A route segment as the link meant it: links encode their values. */
function routeValue(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

export function RsvpPage(props: { eventId: string; token: string }) {
  const eventId = routeValue(props.eventId);
  const token = routeValue(props.token);
  const { data, error, staleBecause, reload } = useRsvpPage(eventId, token);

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
  if (!data) return <div class="center muted">Loading invitation…</div>;

  const { guest } = data;
  return (
    <main style={{ maxWidth: '680px', margin: '0 auto', padding: '18px' }} class="col">
      <InvitationCard event={data.event} />
      {staleBecause && (
        <p class="small muted" role="status">
          Not updated just now ({staleBecause}); trying again in a minute.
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
      <ReplyCard eventId={eventId} token={token} guest={guest} onSent={reload} />
      <GuestSchedule items={data.schedule} tz={data.event.tz} />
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

function InvitationCard({ event }: { event: RsvpPageData['event'] }) {
  return (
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
  );
}
