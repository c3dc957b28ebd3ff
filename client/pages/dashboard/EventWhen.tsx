// The countdown and the event's time and venue, as the dashboard and the overview show them.
import { countdownLabel, formatDateTime, type EventMeta } from '../../model';

export function EventWhen(props: { meta: EventMeta }) {
  const { meta } = props;
  const start = meta.start ?? 0;
  return (
    <>
      <span class="gold" style={{ fontSize: '20px', fontWeight: 700 }}>
        {countdownLabel(start, Date.now())}
      </span>
      <span>
        {formatDateTime(start, meta.tz)}
        {meta.venue ? ` · ${meta.venue}` : ''}
      </span>
    </>
  );
}
