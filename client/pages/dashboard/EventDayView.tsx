// The command centre: the dashboard's face for the team while the event runs.
import {
  computeReadiness,
  countdownLabel,
  criticalPath,
  formatTime,
  guestSummary,
  type ScheduleItem,
} from '../../model';
import { EmptyState, eventHref, TaskRow, useEvent, useTick, RunRow } from '../../frame';
import { AckCard } from './AckCard';
import { asksMyAck, dayAnnouncements } from './announcements';
import { dayLists, onlineNames, vendorArrived, vendorChipClass } from './eventDay';
import { TaskListCard } from './MyDayPage';
import { fillColumns } from './layout';

export function EventDayView() {
  useTick();
  const { s, st, me, lead } = useEvent();
  const now = Date.now();
  const lists = dayLists(s, now);
  const readiness = computeReadiness(s, now);
  const pathLate = criticalPath(s, now).lateBy !== 0;
  const announcements = dayAnnouncements(s, now);
  const guests = guestSummary(s);
  const lateCount = lists.lateItems.length + lists.lateTasks.length;
  return (
    <div class="col" style={{ gap: '14px' }}>
      <div class="card daymode row">
        <div class="grow">
          <div class="small gold" style={{ letterSpacing: '0.12em' }}>
            EVENT DAY MODE · COMMAND CENTER
          </div>
          <div class="big-now">{countdownLabel(s.meta.start ?? 0, now)}</div>
          <div class="small">
            {`Readiness ${readiness.score}% · ${readiness.label}`}
            {pathLate && ' · Critical path is late'}
          </div>
        </div>
        {lead && s.meta.phaseOverride && (
          <button type="button" class="btn sm" onClick={() => void st.act('phase', 'main', { phase: null })}>
            Back To Planning View
          </button>
        )}
      </div>
      {announcements
        .filter((a) => asksMyAck(a, me))
        .map((a) => (
          <AckCard key={a.id} a={a} />
        ))}
      <div class="grid g2" style={fillColumns(300)}>
        <RunCard title="🟢 Now" items={lists.now} empty="Nothing running right now." />
        <RunCard title="⏭ Next" items={lists.next} empty="Nothing else scheduled." />
      </div>
      <div class="grid g3" style={fillColumns(230)}>
        <div class="card">
          <h2>
            ⏰ Late<small>{lateCount}</small>
          </h2>
          <div class="list">
            {lists.lateItems.map((i) => (
              <RunRow key={i.id} item={i} />
            ))}
            {lists.lateTasks.map((t) => (
              <TaskRow key={t.id} t={t} />
            ))}
          </div>
          {lateCount === 0 && <EmptyState>Nothing is behind.</EmptyState>}
        </div>
        <div class="card">
          <h2>
            ⛔ Blocked<small>{lists.blocked.length}</small>
          </h2>
          <div class="list">
            {lists.blocked.map((t) => (
              <TaskRow key={t.id} t={t} extra={t.blockedReason} />
            ))}
          </div>
          {lists.blocked.length === 0 && <EmptyState>Nothing is blocked.</EmptyState>}
        </div>
        <TaskListCard title="‼ Critical" list={lists.critical} empty="No critical work due in the next 4 hours." />
      </div>
      <div class="grid g2" style={fillColumns(300)}>
        <div class="card">
          <h2>📣 Announcements</h2>
          <div class="list">
            {announcements.map((a) => (
              <div key={a.id}>
                <b>{a.title}</b> <span class="chip">{a.priority}</span>
                <div class="small muted">{a.body}</div>
              </div>
            ))}
          </div>
          {announcements.length === 0 && <EmptyState>No announcements.</EmptyState>}
          <a class="btn" href={eventHref('announcements?new=1')} style={{ marginTop: '10px' }}>
            Announce
          </a>
        </div>
        <div class="card">
          <h2>👥 Team And Vendor Status</h2>
          <div class="list">
            {lists.vendors.map((v) => (
              <div key={v.id} class="row">
                <div class="grow">
                  {v.name}
                  <div class="small muted">
                    {v.category}
                    {typeof v.arrival === 'number' ? ` · due ${formatTime(v.arrival, s.meta.tz)}` : ''}
                  </div>
                </div>
                <span class={vendorChipClass(v, now)}>{v.status}</span>
                {!vendorArrived(v) && (
                  <button
                    type="button"
                    class="btn sm"
                    onClick={() => void st.patch('vendor', v.id, { status: 'arrived' })}
                  >
                    Arrived
                  </button>
                )}
              </div>
            ))}
          </div>
          {lists.vendors.length === 0 && <div class="small muted">Add vendors to track arrivals.</div>}
          <div class="hr" />
          <div class="small">{`Online now: ${onlineNames(s, st.online)}`}</div>
          <div class="row" style={{ marginTop: '10px' }}>
            <a
              class="btn"
              href={eventHref('guests?checkin=1')}
            >{`Guest Check-In (${guests.checkedIn}/${guests.accepted})`}</a>
            <a class="btn" href={eventHref('contacts')}>
              Contacts
            </a>
          </div>
        </div>
      </div>
    </div>
  );
}

function RunCard(props: { title: string; items: ScheduleItem[]; empty: string }) {
  return (
    <div class="card">
      <h2>{props.title}</h2>
      <div class="list">
        {props.items.map((i) => (
          <RunRow key={i.id} item={i} />
        ))}
      </div>
      {props.items.length === 0 && <EmptyState>{props.empty}</EmptyState>}
    </div>
  );
}
