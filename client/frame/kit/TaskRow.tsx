// One line of a task list; it links to the task's drawer.
import { formatDateTime, isOpenTask } from '../../model';
import type { TaskRecord } from '../../model';
import { eventHref } from '../nav';
import { useEvent } from '../useEvent';
import { PersonName } from './people';
import { PriorityChip, StatusChip } from './status';
import { relativeTime } from './text';

export function TaskRow(props: { t: TaskRecord; extra?: string }) {
  const { s } = useEvent();
  const t = props.t;
  const late = isOpenTask(t) && !!t.due && t.due < Date.now();
  const activity = t.activityId ? s.activity[t.activityId] : undefined;
  const classes = ['item', late && 'late', t.critical && 'crit'].filter(Boolean).join(' ');
  return (
    <a class={classes} href={eventHref(`task/${encodeURIComponent(t.id)}`)} style={{ textDecoration: 'none' }}>
      <StatusChip s={t.status} />
      <div class="grow">
        <div class="t">{t.title}</div>
        <div class="m">
          {t.activityId && <span>{`${activity?.icon ?? ''} ${activity?.title ?? ''}`}</span>}
          <span>
            👤 <PersonName id={t.ownerId} s={s} />
          </span>
          {t.due ? (
            <span class={late ? 'chip bad' : 'chip'}>
              {`${late ? 'Overdue · ' : 'Due '}${formatDateTime(t.due, s.meta.tz)} (${relativeTime(t.due)})`}
            </span>
          ) : null}
          <PriorityChip p={t.priority} />
          {t.critical && <span class="chip bad">Critical</span>}
          {props.extra && <span>{props.extra}</span>}
        </div>
      </div>
    </a>
  );
}
