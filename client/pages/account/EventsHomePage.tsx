// The signed-in user's home: event cards, totals, joining, past events.
import { useState } from 'preact/hooks';
import { countdownLabel, formatDateTime, formatTime, PHASE_LABELS } from '../../model';
import { EmptyState, MakerButton, ValuesStrip } from '../../frame';
import { joinCode, overviewTotals, splitEvents } from './overview';
import type { EventOverview } from './types';
import type { UserAccount } from '../../service';
import { useEventsOverview } from './useEventsOverview';

const eventLink = (e: EventOverview) => `#/e/${encodeURIComponent(e.id)}/`;

export function EventsHomePage(props: { me: UserAccount }) {
  const { list, saved, error } = useEventsOverview(props.me.id);
  const [join, setJoin] = useState('');

  const { current, past } = splitEvents(list ?? [], Date.now());
  const totals = overviewTotals(current);

  return (
    <div class="page" style={{ maxWidth: '1100px' }}>
      <div class="top">
        <img src="/quorvel-mark.svg" alt="" width={64} height={64} />
        <h1 class="grow">
          Quorvel <span class="by">by Halvenor</span>
        </h1>
        <a class="btn" href="#/account">
          {props.me.name}
        </a>
        <a class="btn pri" href="#/new">
          + New Event
        </a>
      </div>

      {current.length > 1 && (
        <div class="grid g4" style={{ marginBottom: '14px' }}>
          <Stat tone="bad" n={totals.overdue} label="Overdue For Me" />
          <Stat n={totals.today} label="Due Today" />
          <Stat tone="warn" n={totals.approvals} label="Approvals Waiting" />
          <Stat n={totals.unread} label="Unread Alerts" />
        </div>
      )}

      {saved && (
        <p class="muted" role="status" style={{ marginBottom: '14px' }}>
          {list?.length
            ? 'Showing the events saved on this device: the service cannot be reached.'
            : 'The service cannot be reached, and no events are saved on this device yet.'}
        </p>
      )}

      {list === undefined ? (
        <p class="muted">Loading…</p>
      ) : error ? (
        <p class="err" role="alert">{`Your events could not be loaded: ${error}`}</p>
      ) : current.length ? (
        <div class="grid g2">
          {current.map((e) => (
            <EventCard key={e.id} e={e} />
          ))}
        </div>
      ) : saved ? null : (
        <EmptyState>No events yet. Create one, or join with an invitation code.</EmptyState>
      )}

      <div class="card" style={{ marginTop: '14px' }}>
        <h2>Join An Event</h2>
        <div class="row">
          <input
            class="in"
            style={{ maxWidth: '260px' }}
            placeholder="Invitation code or link"
            aria-label="Invitation code or link"
            value={join}
            onInput={(e) => {
              const code = joinCode(e.currentTarget.value);
              e.currentTarget.value = code;
              setJoin(code);
            }}
          />
          <a class="btn" href={join ? `#/join/${encodeURIComponent(join)}` : undefined} aria-disabled={!join}>
            Join
          </a>
        </div>
      </div>

      {past.length > 0 && (
        <div class="card" style={{ marginTop: '14px' }}>
          <h2>Past Events</h2>
          <div class="col">
            {past.map((e) => (
              <div key={e.id}>
                <a href={eventLink(e)}>{e.title}</a> <span class="muted small">{formatDateTime(e.start, e.tz)}</span>
              </div>
            ))}
          </div>
        </div>
      )}

      <div class="foot">
        <ValuesStrip />
        <MakerButton />
      </div>
    </div>
  );
}

function Stat(props: { n: number; label: string; tone?: string }) {
  return (
    <div class={props.tone ? `stat ${props.tone}` : 'stat'}>
      <b>{props.n}</b>
      <span>{props.label}</span>
    </div>
  );
}

function EventCard(props: { e: EventOverview }) {
  const { e } = props;
  const next = e.mine?.next;
  return (
    <a class="card evcard" href={eventLink(e)} style={{ borderTop: `4px solid ${e.color || 'var(--gold)'}` }}>
      <div class="row">
        <h2 class="grow">{e.title}</h2>
        <span class="chip">{e.role}</span>
      </div>
      <div class="small muted">
        {[e.type, formatDateTime(e.start, e.tz), PHASE_LABELS[e.phase] ?? e.phase].join(' · ')}
      </div>
      <div class="gold" style={{ fontWeight: 700 }}>
        {countdownLabel(e.start)}
      </div>
      {e.readiness && (
        <div class="row">
          <span class={`state ${e.readiness.state}`}>{`${e.readiness.score}% · ${e.readiness.label}`}</span>
          {e.counts?.overdue > 0 && <span class="chip bad">{`${e.counts.overdue} overdue`}</span>}
          {e.counts?.blocked > 0 && <span class="chip bad">{`${e.counts.blocked} blocked`}</span>}
        </div>
      )}
      <div class="small row">
        <span class="grow">
          {next ? (
            <>
              Next for you: <b>{next.title}</b>
              {next.due ? ` · ${formatTime(next.due, e.tz)} ${new Date(next.due).toLocaleDateString()}` : ''}
            </>
          ) : (
            <span class="muted">Nothing assigned to you</span>
          )}
        </span>
        {e.unread ? (
          <span class="badge" aria-label={`${e.unread} unread`}>
            {e.unread}
          </span>
        ) : null}
      </div>
    </a>
  );
}
