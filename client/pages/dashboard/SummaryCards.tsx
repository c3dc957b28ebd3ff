// Smart checks and the budget, guest and change summaries of the planning dashboard.
import { budgetSummary, formatMoney, guestSummary, timeFormatter, type PlanConflict } from '../../model';
import { eventHref, goTo, useEvent } from '../../frame';
import { idsLink } from './planning';
import { fillColumns } from './layout';

const CHECKS_LIMIT = 8;
const FEED_LIMIT = 4;
const CHECK_GLYPHS: Record<string, string> = { bad: '🔴', warn: '🟡' };

/** A clash names two schedule items, which the run sheet shows; every other check names tasks. */
function checkLink(check: PlanConflict): string | null {
  if (!check.ids || check.ids.length === 0) return null;
  return check.kind === 'clash' ? 'schedule' : idsLink(check.ids);
}

export function SmartChecks(props: { checks: PlanConflict[] }) {
  if (props.checks.length === 0) return null;
  return (
    <div class="card">
      <h2>
        Smart Checks<small>Things a careful planner would catch</small>
      </h2>
      <div class="list">
        {props.checks.slice(0, CHECKS_LIMIT).map((c, i) => {
          const link = checkLink(c);
          return (
            <div
              key={i}
              class="row"
              style={link ? { cursor: 'pointer' } : undefined}
              onClick={link ? () => goTo(link) : undefined}
            >
              <span>{CHECK_GLYPHS[c.level] ?? '💡'}</span>
              <div class="grow">
                {/* The row opens on a click anywhere; the text is a link so the keyboard reaches it too. */}
                <div>{link ? <a href={eventHref(link)}>{c.text}</a> : c.text}</div>
                <div class="small muted">{c.why}</div>
              </div>
            </div>
          );
        })}
      </div>
    </div>
  );
}

function Line(props: { label: string; value: string; bad?: boolean }) {
  return (
    <div class="row">
      <span class="grow muted">{props.label}</span>
      <b style={props.bad ? { color: 'var(--bad)' } : undefined}>{props.value}</b>
    </div>
  );
}

export function SummaryCards() {
  const { s, st, lead } = useEvent();
  const guests = guestSummary(s);
  const budget = lead ? budgetSummary(s) : null;
  const feed = st.feed.slice(0, FEED_LIMIT);
  const currency = s.meta.currency;
  const time = timeFormatter();
  return (
    <div class="grid g3" style={fillColumns(230)}>
      {budget && (
        <a class="card" href={eventHref('budget')}>
          <h2>Budget</h2>
          <Line label="Committed" value={formatMoney(budget.committed, currency)} />
          <Line label="Paid" value={formatMoney(budget.paid, currency)} />
          <Line label="Remaining" value={formatMoney(budget.remaining, currency)} bad={budget.remaining < 0} />
        </a>
      )}
      <a class="card" href={eventHref('guests')}>
        <h2>Guests</h2>
        <Line label="Accepted" value={`${guests.accepted} (${guests.heads} people)`} />
        <Line label="Waiting for reply" value={String(guests.waiting)} />
        <Line label="Declined" value={String(guests.declined)} />
      </a>
      <a class="card" href={eventHref('feed')}>
        <h2>What Changed</h2>
        {feed.map((e) => (
          <div key={e.seq} class="small">{`${time(e.ts)} ${e.summary}`}</div>
        ))}
        {feed.length === 0 && <div class="muted">No activity yet.</div>}
      </a>
    </div>
  );
}
