// One line of a task list; it links to the task's drawer.
import { memo } from './memo';
import { isOpenTask } from '../../model';
import type { EventState, TaskRecord } from '../../model';
import { currentEventStore } from '../../service';
import { eventHref } from '../nav';
import { eventDateTime } from './eventTexts';
import { PersonName } from './people';
import { PriorityChip, StatusChip } from './status';
import { relativeTime } from './text';

interface TaskRowProps {
  t: TaskRecord;
  extra?: string;
}

function openState(): EventState {
  return currentEventStore()!.s as EventState;
}

/** What a row shows besides its task: replaced records and the time-dependent texts. */
function shownWith(s: EventState, t: TaskRecord) {
  return {
    tz: s.meta.tz,
    activity: s.activity[t.activityId ?? ''],
    owner: s.member[t.ownerId ?? ''],
    when: t.due ? `${isLate(t)} ${relativeTime(t.due)}` : '',
  };
}

function isLate(t: TaskRecord): boolean {
  return isOpenTask(t) && !!t.due && t.due < Date.now();
}

const shownBy = new WeakMap<TaskRecord, ReturnType<typeof shownWith>>();

/**
 * Lists render again at every change of the event; a row renders again only
 * when its task or text, or something else it shows, changed.
 */
function sameRow(a: TaskRowProps, b: TaskRowProps): boolean {
  if (a.t !== b.t || a.extra !== b.extra) return false;
  const before = shownBy.get(a.t);
  const now = shownWith(openState(), a.t);
  return (
    !!before &&
    before.tz === now.tz &&
    before.activity === now.activity &&
    before.owner === now.owner &&
    before.when === now.when
  );
}

export const TaskRow = memo(function TaskRow(props: TaskRowProps) {
  const s = openState();
  shownBy.set(props.t, shownWith(s, props.t));
  const t = props.t;
  const late = isLate(t);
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
              {`${late ? 'Overdue · ' : 'Due '}${eventDateTime(s)(t.due)} (${relativeTime(t.due)})`}
            </span>
          ) : null}
          <PriorityChip p={t.priority} />
          {t.critical && <span class="chip bad">Critical</span>}
          {props.extra && <span>{props.extra}</span>}
        </div>
      </div>
    </a>
  );
}, sameRow);
