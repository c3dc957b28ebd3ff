// Schedule items, open task deadlines and the event's start in time order, with day headings.
import { dateFormatter, timeFormatter, type ScheduleItem, longDate } from '../../model';
import { EmptyState, eventHref, PersonName, useEvent } from '../../frame';
import { agendaEntries, agendaIsEmpty } from './agenda';
import { kindLabel } from './kinds';

export function AgendaView(props: { onEdit: (item: ScheduleItem) => void }) {
  const { s, lead } = useEvent();
  const formatDate = dateFormatter(s.meta.tz);
  const formatTime = timeFormatter(s.meta.tz);
  const entries = agendaEntries(s, Date.now());
  let lastDate = '';
  return (
    <div class="col" style={{ gap: '6px' }}>
      {entries.map((e) => {
        const date = formatDate(e.at);
        const heading = date !== lastDate;
        lastDate = date;
        const key = e.type === 'item' ? e.item.id : e.type === 'task' ? e.task.id : 'start';
        return (
          <div key={key}>
            {heading && (
              <h2 class="gold minor" style={{ margin: '14px 0 6px' }}>
                {longDate(e.at)}
              </h2>
            )}
            {e.type === 'start' && (
              <div class="item" style={{ borderColor: 'var(--gold)' }}>
                <b>{formatTime(e.at)}</b> <b class="gold">★ {s.meta.title} begins</b>
              </div>
            )}
            {e.type === 'item' && (
              <div class="item row" onClick={lead ? () => props.onEdit(e.item) : undefined}>
                <b style={{ width: '70px' }}>{formatTime(e.at)}</b>
                <div class="grow">
                  {/* For leads the title is a button, whose Enter click bubbles to the row. */}
                  <div class="t">
                    {lead ? (
                      <button type="button" class="name-btn">
                        {e.item.title}
                      </button>
                    ) : (
                      e.item.title
                    )}
                  </div>
                  <div class="m">
                    <span class="chip">{kindLabel(e.item.kind)}</span> <PersonName id={e.item.ownerId} s={s} />
                  </div>
                </div>
              </div>
            )}
            {e.type === 'task' && (
              <a
                class="item row"
                href={eventHref(`task/${encodeURIComponent(e.task.id)}`)}
                style={{ textDecoration: 'none' }}
              >
                <b style={{ width: '70px' }}>{formatTime(e.at)}</b>
                <div class="grow">
                  <div class="t">Due: {e.task.title}</div>
                  <div class="m">
                    <PersonName id={e.task.ownerId} s={s} />
                    {e.task.activityId && s.activity[e.task.activityId]
                      ? ` · ${s.activity[e.task.activityId].title}`
                      : ''}
                  </div>
                </div>
              </a>
            )}
          </div>
        );
      })}
      {agendaIsEmpty(entries) && <EmptyState>Nothing scheduled yet.</EmptyState>}
    </div>
  );
}
