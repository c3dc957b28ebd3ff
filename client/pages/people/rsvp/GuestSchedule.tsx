// The guest-visible schedule with its live delays, times in the event's zone.
import { timeFormatter } from '../../../model';
import type { RsvpPageData } from './rsvpApi';

export function GuestSchedule(props: { items: RsvpPageData['schedule']; tz: string | undefined }) {
  if (props.items.length === 0) return null;
  const time = timeFormatter(props.tz);
  return (
    <div class="card col">
      <h2 style={{ margin: 0 }}>Schedule</h2>
      {props.items.map((item, i) => (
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
  );
}

function DelayChip(props: { mins: number | null | undefined }) {
  const mins = props.mins ?? 0;
  if (mins > 0) return <span class="chip warn">{mins} min later</span>;
  if (mins < 0) return <span class="chip warn">{-mins} min earlier</span>;
  return null;
}
