// One person's day: next task, announcements, deadlines, approvals, checklist items, schedule, messages.
import { formatDateTime, formatTime, myDayBuckets, type ChecklistItem, type TaskRecord, longDate } from '../../model';
import { EmptyState, eventHref, TaskRow, useEvent } from '../../frame';
import { asksMyAck, hasAcked, myAnnouncements } from './announcements';
import {
  COMPLETED_LIMIT,
  greetingLine,
  MESSAGES_LIMIT,
  myScheduleToday,
  notificationPath,
  tickedChecklist,
  unreadMessages,
  UPCOMING_LIMIT,
} from './myDay';
import { fillColumns } from './layout';

export function TaskListCard(props: { title: string; list: TaskRecord[]; tone?: string; empty?: string }) {
  return (
    <div class="card">
      <h2 style={props.tone ? { color: `var(--${props.tone})` } : undefined}>
        {props.title}
        <small>{props.list.length}</small>
      </h2>
      <div class="list">
        {props.list.map((t) => (
          <TaskRow key={t.id} t={t} />
        ))}
      </div>
      {props.list.length === 0 && <EmptyState>{props.empty ?? 'Nothing here.'}</EmptyState>}
    </div>
  );
}

export function MyDayPage() {
  const { s, st, me, m } = useEvent();
  const now = Date.now();
  const lists = myDayBuckets(s, me, now);
  const announcements = myAnnouncements(s, me, now);
  const today = myScheduleToday(s, me, now);
  const unread = unreadMessages(st.notifs);
  const tick = (task: TaskRecord, item: ChecklistItem) =>
    void st.patch('task', task.id, { checklist: tickedChecklist(task, item.id) });
  return (
    <div class="col" style={{ gap: '14px' }}>
      <div class="top row">
        <h1 class="grow">{greetingLine(new Date(now).getHours(), m?.name)}</h1>
        <span class="muted">{longDate(now)}</span>
      </div>
      <div class="card" style={{ borderColor: 'var(--gold)' }}>
        <h2>Next</h2>
        {lists.next ? (
          <TaskRow t={lists.next} />
        ) : (
          <EmptyState>You have no upcoming work. Enjoy it, or pick up an unowned task.</EmptyState>
        )}
      </div>
      {announcements.length > 0 && (
        <div class="card">
          <h2>📣 Announcements</h2>
          <div class="list">
            {announcements.map((a) => (
              <div key={a.id} class="row">
                <div class="grow">
                  <b>{a.title}</b> <span class="chip">{a.priority}</span>
                  <div class="small muted">{a.body}</div>
                </div>
                {asksMyAck(a, me) && (
                  <button type="button" class="btn sm" onClick={() => void st.act('ack', a.id)}>
                    Acknowledge
                  </button>
                )}
                {a.ackRequired && hasAcked(a, me) && <span class="chip ok">Acknowledged</span>}
              </div>
            ))}
          </div>
        </div>
      )}
      <div class="grid g2" style={fillColumns(300)}>
        <TaskListCard
          title="Overdue"
          list={lists.overdue}
          tone={lists.overdue.length ? 'bad' : undefined}
          empty="Nothing overdue."
        />
        <TaskListCard title="Due Today" list={lists.today} empty="Nothing due today." />
      </div>
      {lists.approvals.length > 0 && <TaskListCard title="Approvals Waiting For You" list={lists.approvals} />}
      {lists.checks.length > 0 && (
        <div class="card">
          <h2>
            My Checklist Items<small>{lists.checks.length}</small>
          </h2>
          <div class="list">
            {lists.checks.map(({ task, item }) => (
              <label key={`${task.id}:${item.id}`} class="row" style={{ alignItems: 'flex-start' }}>
                <input
                  type="checkbox"
                  checked={false}
                  style={{ width: '20px', height: '20px' }}
                  onChange={() => tick(task, item)}
                />
                <div class="grow">
                  <div>{item.text}</div>
                  <div class="small">
                    <a href={eventHref(`task/${encodeURIComponent(task.id)}`)}>{task.title}</a>
                    {typeof item.due === 'number' ? ` · Due ${formatDateTime(item.due, s.meta.tz)}` : ''}
                  </div>
                </div>
              </label>
            ))}
          </div>
        </div>
      )}
      {today.length > 0 && (
        <div class="card">
          <h2>My Schedule Today</h2>
          <div class="list">
            {today.map((i) => (
              <div key={i.id} class="row">
                <b style={{ width: '84px' }}>{formatTime(i.start, s.meta.tz)}</b>
                <div class="grow">
                  {i.title}
                  {i.location && <div class="small muted">{i.location}</div>}
                </div>
              </div>
            ))}
          </div>
        </div>
      )}
      <div class="grid g2" style={fillColumns(300)}>
        <TaskListCard title="In Progress" list={lists.progress} />
        <TaskListCard title="Waiting On Others" list={lists.waiting} empty="Nothing is waiting." />
      </div>
      <div class="grid g2" style={fillColumns(300)}>
        <TaskListCard title="Upcoming" list={lists.upcoming.slice(0, UPCOMING_LIMIT)} />
        <div class="card">
          <h2>
            Messages<small>{`${unread.length} unread`}</small>
          </h2>
          <div class="list">
            {unread.slice(0, MESSAGES_LIMIT).map((n) => (
              <a key={n.id} class="item" href={eventHref(notificationPath(n.link))} onClick={() => st.read([n.id])}>
                <div class="grow">
                  <div class="t">
                    {n.title}
                    {n.count && n.count > 1 ? ` (${n.count})` : ''}
                  </div>
                  <div class="m">{n.body}</div>
                </div>
              </a>
            ))}
          </div>
          {unread.length === 0 && <EmptyState>No unread messages.</EmptyState>}
        </div>
      </div>
      <TaskListCard title="Completed" list={lists.completed.slice(0, COMPLETED_LIMIT)} empty="Nothing completed yet." />
    </div>
  );
}
