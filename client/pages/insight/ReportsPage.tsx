// The printable status report, and the tasks and schedule files.
import { Fragment, type ComponentChildren } from 'preact';
import {
  activityStats,
  budgetSummary,
  computeReadiness,
  dateTimeFormatter,
  formatDateTime,
  formatMoney,
  guestSummary,
  isNumber,
  liveItems,
  taskStatusCounts,
  TASK_STATUS_LABELS,
  type EventState,
} from '../../model';
import { useEffect, useMemo, useState } from 'preact/hooks';
import { downloadFile, PersonName, toCsv, useEvent } from '../../frame';
import { outstandingTasks, scheduleCsvRows, tasksCsvRows, workByParticipant } from './report';
import { useRowsInSteps } from './rowsInSteps';

/** Outstanding tasks drawn at first, before the rest follow: thousands would hold up the first paint. */
const OUTSTANDING_FIRST = 100;

export function ReportsPage() {
  const { s, lead } = useEvent();
  const now = Date.now();
  const tz = s.meta.tz;
  const readiness = computeReadiness(s, now);
  const tally = taskStatusCounts(s, now);
  const guests = guestSummary(s);
  const [printAsked, setPrintAsked] = useState(false);
  // Printing from the button waits until every row is drawn.
  useEffect(() => {
    if (!printAsked) return;
    setPrintAsked(false);
    window.print();
  }, [printAsked]);
  const save = (suffix: string, rows: ReturnType<typeof tasksCsvRows>) =>
    downloadFile(`${s.meta.title}-${suffix}.csv`, toCsv(rows), 'text/csv');
  const counts: [string, number][][] = [
    [
      ['Completed', tally.completed],
      ['In Progress', tally.in_progress],
      ['Pending', tally.pending],
    ],
    [
      ['Blocked', tally.blocked],
      ['Not Started', tally.not_started],
      ['Overdue', tally.overdue],
    ],
  ];
  return (
    <div class="col" style={{ gap: '14px' }}>
      <div class="top row" style={{ flexWrap: 'wrap' }}>
        <h1 class="grow">Reports</h1>
        <button type="button" class="btn pri no-print" onClick={() => setPrintAsked(true)}>
          Print / Save As PDF
        </button>
        <button type="button" class="btn no-print" onClick={() => save('tasks', tasksCsvRows(s))}>
          Tasks CSV
        </button>
        <button type="button" class="btn no-print" onClick={() => save('schedule', scheduleCsvRows(s))}>
          Schedule CSV
        </button>
      </div>
      <div class="card col">
        <h2>{s.meta.title} — Status Report</h2>
        <div class="small muted">
          Generated {formatDateTime(now, tz)} · Event {formatDateTime(s.meta.start, tz)}
        </div>
        <b>
          Event Readiness: {readiness.score}% — {readiness.label}
        </b>
        <ul>
          {readiness.factors.map((factor, i) => (
            <li key={i}>
              {factor.label}: {factor.detail}
            </li>
          ))}
        </ul>
        <TableArea label="Task counts">
          <table class="t" aria-label="Task counts">
            <tbody>
              {counts.map((row, i) => (
                <tr key={i}>
                  {row.map(([label, count]) => (
                    <Fragment key={label}>
                      <th scope="row">{label}</th>
                      <td>{count}</td>
                    </Fragment>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
        </TableArea>
      </div>
      <ActivityStatus s={s} now={now} />
      <WorkByParticipant s={s} now={now} />
      <Outstanding s={s} now={now} whole={printAsked} />
      <div class="card col">
        <h3>Guest RSVP</h3>
        <div>
          Invited {guests.invited} · Accepted {guests.accepted} ({guests.heads} people) · Declined {guests.declined} ·
          Maybe {guests.maybe} · No reply {guests.waiting} · Checked in {guests.checkedIn}
        </div>
      </div>
      {lead && <BudgetAndPayments s={s} />}
    </div>
  );
}

/** A table that scrolls sideways in a narrow window; it takes the focus so the keyboard scrolls it too. */
function TableArea(props: { label: string; children: ComponentChildren }) {
  return (
    <div class="scroll-x" tabIndex={0} role="region" aria-label={props.label}>
      {props.children}
    </div>
  );
}

function ActivityStatus({ s, now }: { s: EventState; now: number }) {
  const activities = liveItems(s.activity);
  const figures = activityStats(s, activities, now);
  return (
    <div class="card col">
      <h3>Activity Status</h3>
      <TableArea label="Activity status">
        <table class="t">
          <thead>
            <tr>
              <th>Activity</th>
              <th>Owner</th>
              <th>Done</th>
              <th>Overdue</th>
              <th>Progress</th>
            </tr>
          </thead>
          <tbody>
            {activities.map((activity) => {
              const stats = figures.get(activity.id)!;
              return (
                <tr key={activity.id}>
                  <td>{activity.title}</td>
                  <td>
                    <PersonName id={activity.ownerId} s={s} />
                  </td>
                  <td>
                    {stats.done}/{stats.total}
                  </td>
                  <td>{stats.overdue}</td>
                  <td>{stats.pct}%</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </TableArea>
    </div>
  );
}

function WorkByParticipant({ s, now }: { s: EventState; now: number }) {
  return (
    <div class="card col">
      <h3>Work By Participant</h3>
      <TableArea label="Work by participant">
        <table class="t">
          <thead>
            <tr>
              <th>Person</th>
              <th>Owned</th>
              <th>Completed</th>
              <th>Overdue</th>
            </tr>
          </thead>
          <tbody>
            {workByParticipant(s, now).map((row) => (
              <tr key={row.member.id}>
                <td>{row.member.name}</td>
                <td>{row.owned}</td>
                <td>{row.completed}</td>
                <td>{row.overdue}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </TableArea>
    </div>
  );
}

function Outstanding({ s, now, whole }: { s: EventState; now: number; whole: boolean }) {
  const open = useMemo(() => outstandingTasks(s), [s]);
  const tasks = useRowsInSteps(open, OUTSTANDING_FIRST, whole);
  const dateTime = dateTimeFormatter(s.meta.tz);
  return (
    <div class="card col">
      <h3>Outstanding And Overdue</h3>
      <TableArea label="Outstanding and overdue">
        <table class="t">
          <tbody>
            {tasks.map((task) => (
              <tr key={task.id}>
                <td>{task.title}</td>
                <td>
                  <PersonName id={task.ownerId} s={s} />
                </td>
                <td>{TASK_STATUS_LABELS[task.status ?? 'not_started']}</td>
                <td style={isNumber(task.due) && task.due < now ? { color: 'var(--bad)' } : undefined}>
                  {isNumber(task.due) ? dateTime(task.due) : ''}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </TableArea>
    </div>
  );
}

function BudgetAndPayments({ s }: { s: EventState }) {
  const money = (amount: number | null | undefined) => formatMoney(amount, s.meta.currency);
  const totals = budgetSummary(s);
  const dateTime = dateTimeFormatter();
  return (
    <div class="card col">
      <h3>Budget And Payments</h3>
      <div>
        Total {money(totals.total)} · Committed {money(totals.committed)} · Paid {money(totals.paid)} · Outstanding{' '}
        {money(totals.outstanding)} · Remaining {money(totals.remaining)}
      </div>
      <TableArea label="Budget and payments">
        <table class="t">
          <thead>
            <tr>
              <th>Vendor</th>
              <th>Quote</th>
              <th>Paid</th>
              <th>Balance</th>
              <th>Due</th>
            </tr>
          </thead>
          <tbody>
            {liveItems(s.vendor).map((vendor) => (
              <tr key={vendor.id}>
                <td>{vendor.name}</td>
                <td>{money(vendor.quote)}</td>
                <td>{money(vendor.paid)}</td>
                <td>{money((vendor.quote ?? 0) - (vendor.paid ?? 0))}</td>
                <td>{isNumber(vendor.payDue) ? dateTime(vendor.payDue) : ''}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </TableArea>
    </div>
  );
}
