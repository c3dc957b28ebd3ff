// The risk register, by seriousness, and the decision log.
import { useState } from 'preact/hooks';
import { dateTimeFormatter, liveItems, type RiskRecord } from '../../model';
import { EmptyState, eventHref, PersonName, useEvent, NO_WRAP } from '../../frame';
import { byScore, newRisk, riskGlyph, riskScore } from './risks';
import { RiskForm } from './RiskForm';
import { recordDecision } from './decisions';

export function RisksAndDecisionsPage() {
  const { s, st, me, lead } = useEvent();
  const [editing, setEditing] = useState<Partial<RiskRecord> | null>(null);
  const risks = byScore(liveItems(s.risk));
  const decisions = [...liveItems(s.decision)].sort((a, b) => (b.ts ?? 0) - (a.ts ?? 0));
  const when = dateTimeFormatter(s.meta.tz);

  return (
    <div class="col">
      <div class="top row">
        <h1 class="grow">Risks And Decisions</h1>
        {lead && (
          <button type="button" class="btn pri" onClick={() => setEditing(newRisk())}>
            + Risk
          </button>
        )}
      </div>
      <div class="card">
        <h2>
          Risk Register <small>Plan B for what could go wrong</small>
        </h2>
        {risks.length === 0 ? (
          <EmptyState>No risks recorded.</EmptyState>
        ) : (
          <div class="list">
            {risks.map((r) => (
              <div
                key={r.id}
                class="row item"
                data-risk={r.id}
                style={{ flexWrap: 'nowrap', alignItems: 'flex-start', cursor: lead ? 'pointer' : undefined }}
                onClick={lead ? () => setEditing({ ...r }) : undefined}
              >
                <span>{riskGlyph(riskScore(r))}</span>
                <div class="grow">
                  {/* For leads the title is a button, whose Enter click bubbles to the row. */}
                  <b>
                    {lead ? (
                      <button type="button" class="name-btn">
                        {r.title}
                      </button>
                    ) : (
                      r.title
                    )}
                  </b>
                  <div class="small">
                    Probability: {r.probability} · Impact: {r.impact} · Owner: <PersonName id={r.ownerId} s={s} />{' '}
                    <span class="chip">{r.status}</span>
                  </div>
                  <div class="small">
                    {r.mitigation ? (
                      `Plan B: ${r.mitigation}`
                    ) : (
                      <span style={{ color: 'var(--warn)' }}>No mitigation yet</span>
                    )}
                  </div>
                </div>
              </div>
            ))}
          </div>
        )}
      </div>
      <div class="card">
        <h2>
          Decision Log <small>Important choices, kept out of the chat</small>
        </h2>
        {lead && (
          <button type="button" class="btn sm" onClick={() => recordDecision(st, me)}>
            + Decision
          </button>
        )}
        {decisions.length === 0 ? (
          <EmptyState>No decisions recorded.</EmptyState>
        ) : (
          <div class="scroll-x" tabIndex={0} role="region" aria-label="Decisions">
            <table class="t">
              <thead>
                <tr style={NO_WRAP}>
                  <th>Decision</th>
                  <th>Selected</th>
                  <th>Approved By</th>
                  <th>Recorded</th>
                  <th>Task</th>
                </tr>
              </thead>
              <tbody>
                {decisions.map((d) => {
                  const task = d.taskId ? s.task[d.taskId] : undefined;
                  return (
                    <tr key={d.id}>
                      <td>{d.title}</td>
                      <td>
                        <b>{d.choice}</b>
                      </td>
                      <td>
                        <PersonName id={d.approvedBy} s={s} />
                      </td>
                      <td style={NO_WRAP}>{d.ts ? when(d.ts) : ''}</td>
                      <td>{task && !task.del && <a href={eventHref(`task/${task.id}`)}>{task.title}</a>}</td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
          </div>
        )}
      </div>
      {editing && <RiskForm r={editing} onClose={() => setEditing(null)} />}
    </div>
  );
}
