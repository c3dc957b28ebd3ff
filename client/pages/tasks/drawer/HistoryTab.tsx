// The task's status history, creation line and audit trail.
import { formatDateTime, TASK_STATUS_LABELS } from '../../../model';
import type { TaskStatus } from '../../../model';
import { StatusChip, useEventRecordStamps } from '../../../frame';
import type { DrawerContext } from './drawerContext';
import { eventZone } from './drawerContext';

export function HistoryTab(props: { ctx: DrawerContext }) {
  // The one part of the drawer that shows the service's stamps (times, history), so it follows them.
  const { s, st } = useEventRecordStamps('task', props.ctx.task.id);
  const task = s.task[props.ctx.task.id] ?? props.ctx.task;
  const zone = eventZone(s);
  const when = (ts: number) => formatDateTime(ts, zone);
  const trail = st.feed.filter((entry) => entry.id === task.id);
  const facts = [
    task.created != null && `Created ${when(task.created)} by ${s.member[task.createdBy ?? '']?.name ?? '—'}`,
    task.upd != null && `Last changed ${when(task.upd)}`,
    task.actualStart != null && `Actual start ${when(task.actualStart)}`,
    task.doneAt != null && `Completed ${when(task.doneAt)}`,
  ].filter(Boolean);
  return (
    <div class="col">
      <table class="t">
        <thead>
          <tr>
            <th>Status</th>
            <th>When</th>
            <th>By</th>
            <th>Note</th>
          </tr>
        </thead>
        <tbody>
          {(task.history ?? []).map((h, i) => (
            <tr key={i}>
              <td>
                <StatusChip s={h.s} /> {TASK_STATUS_LABELS[h.s as TaskStatus] ?? h.s}
              </td>
              <td>{when(h.ts)}</td>
              <td>{s.member[h.by ?? '']?.name ?? h.by}</td>
              <td>{h.note}</td>
            </tr>
          ))}
        </tbody>
      </table>
      {facts.length > 0 && <p class="small muted">{facts.join(' · ')}</p>}
      <h3>Audit Trail</h3>
      {trail.map((entry) => (
        <div key={entry.seq} class="small">
          <span class="muted">{when(entry.ts)}</span> {entry.summary}
        </div>
      ))}
    </div>
  );
}
