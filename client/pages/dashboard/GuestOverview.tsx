// What vendors, guests and viewers see on the dashboard: the event, its announcements and schedule,
// everything the service put into their copy of the event, unfiltered.
import { liveItems, timeFormatter, byStart, delayText } from '../../model';
import { useEvent } from '../../frame';
import { asksMyAck } from './announcements';
import { EventWhen } from './EventWhen';

export function GuestOverview() {
  const { s, st, me } = useEvent();
  const meta = s.meta;
  const time = timeFormatter(meta.tz);
  return (
    <div class="col" style={{ gap: '14px' }}>
      <div class="card">
        <h2>{meta.title}</h2>
        <div class="col" style={{ gap: '4px' }}>
          <EventWhen meta={meta} />
        </div>
        {meta.description && <p>{meta.description}</p>}
      </div>
      {liveItems(s.announcement).map((a) => (
        <div key={a.id} class="card">
          <b>📣 {a.title}</b>
          <div class="muted">{a.body}</div>
          {asksMyAck(a, me) && (
            <button type="button" class="btn sm" style={{ marginTop: '8px' }} onClick={() => void st.act('ack', a.id)}>
              Acknowledge
            </button>
          )}
        </div>
      ))}
      <div class="card">
        <h3>Schedule</h3>
        <div class="list">
          {byStart(liveItems(s.schedule)).map((i) => {
            const delay = delayText(i.delayMins);
            return (
              <div key={i.id} class="row">
                <b style={{ width: '80px' }}>{time(i.start)}</b>
                <span class="grow">{i.title}</span>
                {delay && <span class="chip bad">{delay}</span>}
              </div>
            );
          })}
        </div>
      </div>
    </div>
  );
}
