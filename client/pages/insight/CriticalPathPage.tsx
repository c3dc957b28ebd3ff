// The event's critical path: the longest chain of dependent tasks, and what cannot finish in time.
import {
  criticalPath,
  formatDateTime,
  formatDuration,
  isNumber,
  isOpenTask,
  TASK_STATUS_LABELS,
  type EventState,
  type TaskRecord,
} from '../../model';
import { Fragment } from 'preact';
import { EmptyState, eventHref, PersonName, useEvent } from '../../frame';

export function CriticalPathPage() {
  const { s } = useEvent();
  const now = Date.now();
  const report = criticalPath(s, now);
  const lateIds = new Set(report.late.map((entry) => entry.id));
  const isLate = (task: TaskRecord) =>
    lateIds.has(task.id) || (isOpenTask(task) && isNumber(task.due) && task.due < now);
  return (
    <div class="col" style={{ gap: '14px' }}>
      <div class="top">
        <h1>Critical Path</h1>
      </div>
      <div class="card col">
        <p class="muted">
          The longest chain of tasks that depend on each other. If anything on it slips, everything after it slips — and
          the event may not be ready.
        </p>
        {report.path.length > 0 ? (
          <div class="cp">
            {report.path.map((id, i) => (
              <Fragment key={id}>
                {i > 0 && (
                  <span class="arrow" aria-hidden="true">
                    →
                  </span>
                )}
                <ChainNode s={s} task={s.task[id]} late={isLate(s.task[id])} />
              </Fragment>
            ))}
          </div>
        ) : (
          <EmptyState>No dependency chains yet. Open a task and add "Depends On".</EmptyState>
        )}
        {report.lateBy > 0 && (
          <p style={{ color: 'var(--bad)' }}>
            <b>At this pace the chain finishes {formatDuration(report.lateBy)} late.</b>
          </p>
        )}
      </div>
      {report.late.length > 0 && (
        <div class="card col">
          <h2>Tasks That Cannot Finish In Time</h2>
          {report.late.map((entry) => (
            <div key={entry.id} class="small">
              🔴 <a href={eventHref(`task/${entry.id}`)}>{s.task[entry.id].title}</a> — the work before it ends{' '}
              {formatDuration(entry.by)} after its due time.
            </div>
          ))}
        </div>
      )}
    </div>
  );
}

function ChainNode({ s, task, late }: { s: EventState; task: TaskRecord; late: boolean }) {
  return (
    <a class={late ? 'node late' : 'node'} href={eventHref(`task/${task.id}`)}>
      <b>{task.title}</b>
      <div class="small muted">
        {TASK_STATUS_LABELS[task.status ?? 'not_started']} ·{' '}
        {isNumber(task.due) ? formatDateTime(task.due, s.meta.tz) : 'no due date'} ·{' '}
        <PersonName id={task.ownerId} s={s} />
      </div>
    </a>
  );
}
