// Export what I can see, leave the event, or (administrators) delete it.
import { useEvent } from '../../../frame';
import { apiRequest, eventExportUrl, toast } from '../../../service';
import { deleteConfirmed } from './settingsRules';

export function YourDataCard() {
  const { st, s, m } = useEvent();
  const admin = m?.role === 'admin';
  const online = st.conn === 'online';

  // Only an answer from the service counts: a leave queued offline could still be refused.
  const leave = async () => {
    if (!confirm('Leave this event?')) return;
    const result = await st.del('member', st.me);
    if (result.ok && !result.queued) location.hash = '#/';
  };

  const remove = () => {
    const title = s.meta.title;
    if (!deleteConfirmed(prompt(`Type the event name to delete it for everyone: ${title}`), title)) return;
    apiRequest(`/api/events/${encodeURIComponent(st.eid)}`, { method: 'DELETE' }).then(
      () => {
        location.hash = '#/';
      },
      (e: Error) => toast(e.message, 'bad'),
    );
  };

  return (
    <div class="card">
      <h2>Your Data</h2>
      <div class="row">
        <a class="btn" href={eventExportUrl(st.eid)}>
          Export Everything I Can See (JSON)
        </a>
        {!admin && (
          <button type="button" class="btn danger" disabled={!online} onClick={() => void leave()}>
            Leave Event
          </button>
        )}
        {admin && (
          <button type="button" class="btn danger" onClick={remove}>
            Delete Event
          </button>
        )}
      </div>
      {!admin && !online && <p class="small muted">Leaving needs a connection to the service.</p>}
    </div>
  );
}
