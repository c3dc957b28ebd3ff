// The event-day run sheet: rows in time order with the now line, late marks and the day's controls.
import {
  timeFormatter,
  type EventState,
  type MemberRecord,
  type ScheduleItem,
  longDate,
  canWorkItem,
  delayText,
  runAction,
} from '../../model';
import type { EventStoreView } from '../../service';
import { EmptyState, PersonName, useEvent, useGrowingList } from '../../frame';
import { kindLabel } from './kinds';
import { rowClass, runSheetEntries, statusChip } from './runSheet';

/** Entries drawn at first and per step as the reader scrolls: about a screenful of rows. */
const ENTRIES_STEP = 20;

type Handlers = { onEdit: (item: ScheduleItem) => void; onDelay: (id: string) => void };

/** What every row reads; taken once for the sheet, not once per row. */
interface SheetContext extends Handlers {
  s: EventState;
  st: EventStoreView;
  m: MemberRecord | undefined;
  lead: boolean;
  time: (at: number) => string;
}

export function RunSheet(props: { list: ScheduleItem[] } & Handlers) {
  if (props.list.length === 0) {
    return (
      <EmptyState>No run sheet yet. Add the event-day timeline: venue access, setup, arrivals, ceremony…</EmptyState>
    );
  }
  return <RunSheetEntries {...props} />;
}

function RunSheetEntries(props: { list: ScheduleItem[] } & Handlers) {
  const { s, st, m, lead } = useEvent();
  const { shown, more } = useGrowingList(runSheetEntries(props.list, Date.now()), ENTRIES_STEP);
  const context: SheetContext = {
    s,
    st,
    m,
    lead,
    time: timeFormatter(s.meta.tz),
    onEdit: props.onEdit,
    onDelay: props.onDelay,
  };
  return (
    <div class="col" style={{ gap: '8px' }}>
      {shown.map((entry, i) => {
        if (entry.type === 'now')
          return entry.labelled ? (
            <div key={`now${i}`} class="now-line" role="separator" aria-label="Now" />
          ) : (
            <div key={`now${i}`} class="now-line" aria-hidden="true" />
          );
        if (entry.type === 'day') {
          return (
            <h2 key={`day${i}`} class="gold minor" style={{ margin: '12px 0 6px' }}>
              {longDate(entry.at)}
            </h2>
          );
        }
        return <RunSheetRow key={entry.item.id} item={entry.item} late={entry.late} ctx={context} />;
      })}
      {more}
    </div>
  );
}

function RunSheetRow(props: { item: ScheduleItem; late: boolean; ctx: SheetContext }) {
  const { s, st, m, lead, time } = props.ctx;
  const { item, late } = props;
  const delay = delayText(item.delayMins);
  const chip = statusChip(item, late);
  const action = canWorkItem(m, item) ? runAction(item) : null;
  const activity = item.activityId ? s.activity[item.activityId] : undefined;
  const after = item.after ? s.schedule[item.after] : undefined;
  return (
    <div class={rowClass(item, late)}>
      <div class="time">
        <span>{time(item.start)}</span>
        {typeof item.end === 'number' && <div class="small muted">to {time(item.end)}</div>}
        {delay && (
          <div class="small" style={{ color: 'var(--bad)' }}>
            {delay}
          </div>
        )}
      </div>
      <div>
        <b>{item.title}</b> {item.guestVisible && <span class="chip">Guests See This</span>}{' '}
        {(item.kind ?? 'run') !== 'run' && <span class="chip">{kindLabel(item.kind)}</span>}
        <div class="small muted">
          <PersonName id={item.ownerId} s={s} />
          {activity && !activity.del ? ` · ${activity.title}` : ''}
          {item.location ? ` · 📍 ${item.location}` : ''}
          {after && !after.del ? ` · after ${after.title}` : ''}
        </div>
        {item.notes && <div class="small">{item.notes}</div>}
      </div>
      <div class="row no-print">
        <span class={chip.cls}>{chip.text}</span>
        {action && (
          <button
            type="button"
            class="btn sm"
            onClick={() => void st.patch('schedule', item.id, { status: action.status })}
          >
            {action.label === 'Done' ? 'Mark Done' : 'Start'}
          </button>
        )}
        {lead && (
          <>
            <button type="button" class="btn sm" onClick={() => props.ctx.onDelay(item.id)}>
              Delay…
            </button>
            <button type="button" class="btn sm" onClick={() => props.ctx.onEdit(item)}>
              Edit
            </button>
          </>
        )}
      </div>
    </div>
  );
}
