// My notifications in this event, by day, newest first, with filter tabs.
import { useState } from 'preact/hooks';
import { localDayKey, longDate, notificationPath } from '../../../model';
import { EmptyState, eventHref, relativeTime, TabStrip, useEvent, useGrowingList } from '../../../frame';
import type { NotificationRecord } from '../../../service';
import { NOTIFICATION_FILTERS, NOTIFICATION_TYPE_GLYPHS, notificationsFor } from './filters';

/** Runs of notifications that share a device-local day, in list order. */
function byDay(list: readonly NotificationRecord[]): NotificationRecord[][] {
  const days: NotificationRecord[][] = [];
  let key = '';
  for (const n of list) {
    const k = localDayKey(n.ts ?? 0);
    if (k !== key || !days.length) days.push([]);
    key = k;
    days[days.length - 1]!.push(n);
  }
  return days;
}

/** Rows drawn at first, and more each time the reader scrolls near the end: an inbox holds hundreds. */
const ROWS_STEP = 30;

export function NotificationsPage() {
  const { st } = useEvent();
  const [tab, setTab] = useState('all');
  const unread = st.notifs.filter((n) => !n.read).length;
  const shown = notificationsFor(st.notifs, tab);
  const { shown: drawn, more } = useGrowingList(shown, ROWS_STEP);
  return (
    <div class="col">
      <div class="top row">
        <h1 class="grow">Notifications</h1>
        <button type="button" class="btn" onClick={() => st.read([], true)}>
          Mark All Read
        </button>
        <a class="btn ghost" href={eventHref('settings#notify')}>
          Settings
        </a>
      </div>
      <TabStrip
        label="Notification filters"
        tabs={NOTIFICATION_FILTERS.map((f) => ({
          id: f.key,
          label: f.key === 'unread' ? `${f.label} (${unread})` : f.label,
        }))}
        current={tab}
        onChoose={setTab}
      />
      {shown.length === 0 && <EmptyState>No notifications.</EmptyState>}
      {byDay(drawn).map((day) => (
        <section key={day[0]!.id} class="col" style={{ gap: '6px' }}>
          <h2 class="small muted" style={{ margin: '6px 0 0' }}>
            {longDate(day[0]!.ts ?? 0)}
          </h2>
          {day.map((n) => (
            <NotificationRow key={n.id} n={n} onOpen={() => st.read([n.id])} />
          ))}
        </section>
      ))}
      {more}
    </div>
  );
}

function NotificationRow(props: { n: NotificationRecord; onOpen: () => void }) {
  const { n } = props;
  const path = notificationPath(n.link);
  const content = (
    <>
      <span aria-hidden="true">{NOTIFICATION_TYPE_GLYPHS[n.type ?? ''] ?? ''}</span>
      <span class="grow" style={{ minWidth: 0 }}>
        <b>{n.title}</b>
        {(n.count ?? 0) > 1 && <span class="chip"> {n.count}</span>}
        {(n.prio === 'critical' || n.prio === 'high') && <span class="chip bad"> {n.prio}</span>}
        {n.ctx && <div class="small gold">{n.ctx}</div>}
        {n.body && <div class="small muted">{n.body}</div>}
      </span>
      <span class="small muted">
        {relativeTime(n.ts ?? 0)}
        {!n.read && <span class="sr"> unread</span>}
      </span>
    </>
  );
  const style = {
    padding: '10px 12px',
    flexWrap: 'nowrap',
    alignItems: 'flex-start',
    borderLeft: n.read ? undefined : '4px solid var(--gold)',
  };
  // Only ever a route inside this event; a notification without a link is plain text.
  return path ? (
    <a class="card row notif" href={eventHref(path)} style={style} onClick={props.onOpen}>
      {content}
    </a>
  ) : (
    <div class="card row notif" style={style}>
      {content}
    </div>
  );
}
