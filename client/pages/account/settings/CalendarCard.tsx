// My private calendar feed for this event.
import { useEvent } from '../../../frame';
import { requestBase, toast } from '../../../service';
import { calendarFeedUrl, webcalHref } from './settingsRules';

/** Tells of the copy only once the clipboard has taken it. */
function copyLink(link: string): void {
  Promise.resolve()
    .then(() => navigator.clipboard.writeText(link))
    .then(
      () => toast('Calendar link copied.', 'ok'),
      () => toast('The link could not be copied. Select it and copy it yourself.', 'bad'),
    );
}

export function CalendarCard() {
  const { st, m } = useEvent();
  const feed = calendarFeedUrl(requestBase(), st.eid, m?.icsKey);
  return (
    <div class="card">
      <h2>Calendar</h2>
      <p class="small muted">
        Subscribe in Google Calendar, Outlook or Apple Calendar to see your deadlines and the schedule. It updates by
        itself. Keep this link private.
      </p>
      {feed && (
        <div class="row">
          <input
            class="in grow"
            readOnly
            value={feed}
            aria-label="Calendar link"
            onFocus={(e) => e.currentTarget.select()}
          />
          <button type="button" class="btn" onClick={() => copyLink(feed)}>
            Copy
          </button>
          <a class="btn" href={webcalHref(feed)}>
            Open In Calendar
          </a>
        </div>
      )}
    </div>
  );
}
