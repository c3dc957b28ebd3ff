// A card asking me to acknowledge an announcement. The card stays until the service's delta
// brings my entry in `acks` (actions are not applied on the device first).
import type { AnnouncementRecord } from '../../model';
import { useEvent } from '../../frame';

export function AckCard(props: { a: AnnouncementRecord }) {
  const { st } = useEvent();
  const a = props.a;
  return (
    <div class="card" style={{ borderColor: 'var(--bad)' }}>
      <div class="row">
        <b class="grow">📣 {a.title}</b>
        <button type="button" class="btn sm" onClick={() => void st.act('ack', a.id)}>
          Acknowledge
        </button>
      </div>
      <div class="small muted">{a.body}</div>
    </div>
  );
}
