// The event's change log, newest first, with filter tabs.
import { useState } from 'preact/hooks';
import { formatDateTime } from '../../../model';
import { EmptyState, eventHref, TabStrip, useEvent } from '../../../frame';
import { FEED_FILTERS, feedFor, feedLabel } from './filters';

export function ActivityFeedPage() {
  const { st, s } = useEvent();
  const [tab, setTab] = useState('all');
  const shown = feedFor(st.feed, tab);
  return (
    <div class="col">
      <div class="top row">
        <h1>Activity Feed</h1>
      </div>
      <TabStrip
        label="Feed filters"
        tabs={FEED_FILTERS.map((f) => ({ id: f.key, label: feedLabel(f.key) }))}
        current={tab}
        onChoose={setTab}
      />
      {shown.length === 0 ? (
        <EmptyState>Nothing yet.</EmptyState>
      ) : (
        <div class="card col" style={{ gap: '8px' }}>
          {shown.map((e) => {
            const task = e.kind === 'task' ? s.task[e.id] : undefined;
            return (
              <div key={e.seq} class="row feed-entry" style={{ flexWrap: 'nowrap', alignItems: 'flex-start' }}>
                <span class="small muted" style={{ width: '120px', flex: 'none' }}>
                  {formatDateTime(e.ts, s.meta.tz)}
                </span>
                {task && !task.del ? (
                  <a href={eventHref(`task/${encodeURIComponent(e.id)}`)} style={{ color: 'var(--text)' }}>
                    {e.summary}
                  </a>
                ) : (
                  <span>{e.summary}</span>
                )}
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}
