// Six weeks of device-local days with each day's deadlines and schedule items.
import { useState } from 'preact/hooks';
import { localDayKey } from '../../model';
import { eventHref, useEvent } from '../../frame';
import { ENTRIES_PER_DAY, initialMonth, monthDays, monthEntries, monthTitle, shiftMonth } from './month';

const WEEKDAYS = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];

export function MonthCalendar() {
  const { s } = useEvent();
  const start = s.meta.start;
  const [month, setMonth] = useState(() => initialMonth(start, Date.now()));
  const eventDay = typeof start === 'number' ? localDayKey(start) : '';
  const today = localDayKey(Date.now());
  const days = monthDays(month);
  const entriesByDay = monthEntries(s, days);
  return (
    <div>
      <div class="row" style={{ marginBottom: '10px' }}>
        <button
          type="button"
          class="btn sm"
          aria-label="Previous month"
          onClick={() => setMonth(shiftMonth(month, -1))}
        >
          ‹
        </button>
        <h2 class="minor" style={{ minWidth: '180px', textAlign: 'center', margin: 0 }}>
          {monthTitle(month)}
        </h2>
        <button type="button" class="btn sm" aria-label="Next month" onClick={() => setMonth(shiftMonth(month, 1))}>
          ›
        </button>
      </div>
      <div class="scroll-x">
        <div class="month" style={{ minWidth: '640px' }}>
          {WEEKDAYS.map((d) => (
            <div key={d} class="small gold" style={{ textAlign: 'center' }}>
              {d}
            </div>
          ))}
          {days.map((day, index) => {
            const key = localDayKey(day.start);
            const entries = entriesByDay[index];
            const cls = ['d', !day.inMonth && 'out', key === eventDay && 'ev', key === today && 'today']
              .filter(Boolean)
              .join(' ');
            return (
              <div key={day.start} class={cls}>
                <div class="n">
                  {day.day}
                  {key === eventDay && ' ★'}
                </div>
                {entries.slice(0, ENTRIES_PER_DAY).map((e) => (
                  <a
                    key={e.key}
                    class="e"
                    title={e.text}
                    href={eventHref(e.link)}
                    style={{ display: 'block', color: 'inherit' }}
                  >
                    {e.text}
                  </a>
                ))}
                {entries.length > ENTRIES_PER_DAY && (
                  <div class="small muted">+{entries.length - ENTRIES_PER_DAY} more</div>
                )}
              </div>
            );
          })}
        </div>
      </div>
    </div>
  );
}
