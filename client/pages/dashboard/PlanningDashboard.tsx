// The planning dashboard: readiness and why, tiles, next step, attention, activities, checks, summaries.
import {
  activityStats,
  computeReadiness,
  eventPhase,
  findConflicts,
  myDayBuckets,
  taskStatusCounts,
} from '../../model';
import { EmptyState, eventHref, PersonName, ProgressBar, TaskRow, useEvent } from '../../frame';
import { AckCard } from './AckCard';
import { dashboardAckCards } from './announcements';
import { CloseAndReviewCard } from './CloseAndReviewCard';
import { activitiesInOrder, attentionList, DASHBOARD_STAT_TILES } from './planning';
import { ReadinessCard } from './ReadinessCard';
import { SmartChecks, SummaryCards } from './SummaryCards';
import { fillColumns } from './layout';

export function PlanningDashboard() {
  const { s, me } = useEvent();
  const now = Date.now();
  const tally = taskStatusCounts(s, now);
  const mine = myDayBuckets(s, me, now);
  const attention = attentionList(s, now);
  const activities = activitiesInOrder(s);
  const stats = activityStats(s, activities, now);
  return (
    <div class="col" style={{ gap: '14px' }}>
      {eventPhase(s, now) === 'wrap' && <CloseAndReviewCard />}
      {dashboardAckCards(s, me, now).map((a) => (
        <AckCard key={a.id} a={a} />
      ))}
      <div class="grid g2" style={fillColumns(300)}>
        <ReadinessCard report={computeReadiness(s, now)} />
        <div class="col" style={{ gap: '14px' }}>
          <div class="grid g4">
            {DASHBOARD_STAT_TILES.map((tile) => (
              <a
                key={tile.key}
                class={`stat ${tile.tone(tally[tile.key])}`.trim()}
                href={eventHref(`tasks?f=${tile.key}`)}
                style={{ textDecoration: 'none', color: 'inherit' }}
              >
                <b>{tally[tile.key]}</b>
                <span>{tile.label}</span>
              </a>
            ))}
          </div>
          <div class="card">
            <h2>My Next Step</h2>
            {mine.next ? <TaskRow t={mine.next} /> : <EmptyState>Nothing assigned to you.</EmptyState>}
            <div class="small" style={{ marginTop: '8px' }}>
              <a href={eventHref('myday')}>My Day</a>
              {` · ${mine.overdue.length} overdue · ${mine.today.length} today · ${mine.approvals.length} approvals for you`}
            </div>
          </div>
        </div>
      </div>
      <div class="grid g2" style={fillColumns(300)}>
        <div class="card">
          <h2>
            Needs Attention<small>{attention.length}</small>
          </h2>
          <div class="list">
            {attention.map((t) => (
              <TaskRow key={t.id} t={t} />
            ))}
          </div>
          {attention.length === 0 && <EmptyState>Nothing needs attention. 🎉</EmptyState>}
        </div>
        <div class="card">
          <h2>Activity Progress</h2>
          <div class="list">
            {activities.map((a) => {
              const p = stats.get(a.id)!;
              return (
                <a
                  key={a.id}
                  href={eventHref(`tasks?a=${encodeURIComponent(a.id)}`)}
                  style={{ textDecoration: 'none', color: 'inherit' }}
                >
                  <div class="row">
                    <span class="grow">
                      {`${a.icon ?? ''} ${a.title}`}
                      <span class="small muted">
                        {' · '}
                        <PersonName id={a.ownerId} s={s} />
                      </span>
                    </span>
                    <b>{p.pct}%</b>
                  </div>
                  <ProgressBar pct={p.pct} label={a.title} />
                  <div class="small muted">
                    {`${p.done}/${p.total} done`}
                    {p.overdue !== 0 && ` · ${p.overdue} overdue`}
                    {p.blocked !== 0 && ` · ${p.blocked} blocked`}
                  </div>
                </a>
              );
            })}
          </div>
          {activities.length === 0 && (
            <EmptyState>
              No activities yet. <a href={eventHref('tasks')}>Add one</a>.
            </EmptyState>
          )}
        </div>
      </div>
      <SmartChecks checks={findConflicts(s, now)} />
      <SummaryCards />
    </div>
  );
}
