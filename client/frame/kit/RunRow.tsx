// One run-sheet row of the command centre.
import { formatTime, type ScheduleItem, canWorkItem, delayText, runAction } from '../../model';
import { eventHref } from '../nav';
import { useEvent } from '../useEvent';
import { PersonName } from './people';

const STATUS_CLASSES = new Set(['live', 'late', 'done']);

export function RunRow(props: { item: ScheduleItem }) {
  const { s, st, m, lead } = useEvent();
  const item = props.item;
  const delay = delayText(item.delayMins);
  const action = canWorkItem(m, item) ? runAction(item) : null;
  const status = item.status && STATUS_CLASSES.has(item.status) ? ` ${item.status}` : '';
  return (
    <div class={`run${status}`}>
      <div class="time">
        <span>{formatTime(item.start, s.meta.tz)}</span>
        {delay && <div style={{ color: 'var(--bad)' }}>{delay}</div>}
      </div>
      <div>
        <b>{item.title}</b>
        <div class="small muted">
          <PersonName id={item.ownerId} s={s} />
          {item.location ? ` · ${item.location}` : ''}
        </div>
      </div>
      <div class="col run-actions no-print">
        {action && (
          <button
            type="button"
            class="btn sm"
            onClick={() => void st.patch('schedule', item.id, { status: action.status })}
          >
            {action.label}
          </button>
        )}
        {lead && (
          <a class="small" href={eventHref(`schedule?delay=${encodeURIComponent(item.id)}`)}>
            Delay
          </a>
        )}
      </div>
    </div>
  );
}
