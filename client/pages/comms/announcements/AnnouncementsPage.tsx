// The event's notice board: announcements newest first, acknowledgement and,
// for the author and leads, who has and has not acknowledged.
import { useState } from 'preact/hooks';
import { announcementAudienceSize, announcementNotYet, formatDateTime, liveItems, memberName } from '../../../model';
import type { AnnouncementRecord, EventState } from '../../../model';
import { EmptyState, relativeTime, useEvent } from '../../../frame';
import type { PageProps } from '../../../frame';
import { AnnouncementComposer } from './AnnouncementComposer';
import { priorityLook } from './priorities';

export function AnnouncementsPage(props: PageProps) {
  const { s, lead } = useEvent();
  const [composing, setComposing] = useState(() => props.query.get('new') === '1');
  // The route carries the id encoded; comparing encoded forms never throws on a bad segment.
  const openSegment = props.arg.split('/')[0] ?? '';
  const list = liveItems(s.announcement).sort((a, b) => (b.ts ?? 0) - (a.ts ?? 0));
  return (
    <div class="col">
      <div class="top row">
        <h1 class="grow">Announcements</h1>
        {lead && (
          <button type="button" class="btn pri" onClick={() => setComposing(true)}>
            + Announcement
          </button>
        )}
      </div>
      {list.length === 0 && (
        <EmptyState>Announcements are separate from chat so important news never gets lost.</EmptyState>
      )}
      {list.map((a) => (
        <AnnouncementCard key={a.id} a={a} open={encodeURIComponent(a.id) === openSegment} />
      ))}
      {composing && <AnnouncementComposer onClose={() => setComposing(false)} />}
    </div>
  );
}

function audienceLabel(a: AnnouncementRecord): string {
  const type = a.audience?.type ?? 'all';
  return type === 'all' ? 'Everyone' : type;
}

function AnnouncementCard(props: { a: AnnouncementRecord; open: boolean }) {
  const { st, s, me, lead } = useEvent();
  const { a } = props;
  const now = Date.now();
  const look = priorityLook(a.priority);
  const expired = typeof a.expires === 'number' && a.expires < now;
  const myAck = a.acks?.[me];
  return (
    <div
      id={`a-${a.id}`}
      class="card col"
      style={{ borderColor: props.open ? 'var(--aqua)' : look.border, opacity: expired ? 0.55 : undefined }}
    >
      <div class="row">
        <b class="grow">
          {look.glyph} {a.title}
        </b>
        <span class={`chip ${look.chip}`}>{look.id}</span>
      </div>
      <div class="small muted">
        {memberName(s, a.by)} · {formatDateTime(a.ts ?? 0, s.meta.tz)} · To {audienceLabel(a)}
        {expired
          ? ' · Expired'
          : typeof a.expires === 'number'
            ? ` · Until ${formatDateTime(a.expires, s.meta.tz)}`
            : ''}
      </div>
      <div style={{ whiteSpace: 'pre-wrap', overflowWrap: 'anywhere' }}>{a.body}</div>
      {a.ackRequired && (
        <div class="row">
          {typeof myAck === 'number' ? (
            <span class="chip ok">✓ You acknowledged {relativeTime(myAck, now)}</span>
          ) : (
            <button type="button" class="btn sm" onClick={() => void st.act('ack', a.id)}>
              Acknowledge
            </button>
          )}
        </div>
      )}
      {a.ackRequired && (lead || a.by === me) && <AckTally s={s} a={a} />}
      {lead && (
        <div class="row">
          <button
            type="button"
            class="btn ghost sm"
            onClick={() => void st.patch('announcement', a.id, { expires: Date.now() })}
          >
            Expire
          </button>
          <button
            type="button"
            class="btn ghost sm"
            onClick={() => {
              if (confirm('Delete announcement?')) void st.del('announcement', a.id);
            }}
          >
            Delete
          </button>
        </div>
      )}
    </div>
  );
}

function AckTally(props: { s: EventState; a: AnnouncementRecord }) {
  const { s, a } = props;
  const acked = Object.keys(a.acks ?? {});
  const names = acked.map((uid) => (s.member[uid] && !s.member[uid]!.del ? (s.member[uid]!.name ?? '') : ''));
  const notYet = announcementNotYet(s, a).map((m) => m.name ?? '');
  return (
    <div class="small">
      <div>
        <b>
          {acked.length}/{announcementAudienceSize(s, a)} acknowledged
        </b>
        {acked.length > 0 && ` — ${names.join(', ')}`}
      </div>
      <div class="muted">Not yet: {notYet.length ? notYet.join(', ') : '—'}</div>
    </div>
  );
}
