// Readiness ring, state, countdown and the factors behind the score.
import { eventPhase, PHASE_LABELS, type ReadinessReport } from '../../model';
import { eventHref, ReadinessRing, useEvent } from '../../frame';
import { EventWhen } from './EventWhen';
import { FACTOR_LINK_LIMIT, idsLink } from './planning';

const STATE_GLYPHS: Record<string, string> = { on_track: '✓', at_risk: '▲', needs_attention: '●' };
const FACTOR_GLYPHS: Record<string, string> = { good: '✅', bad: '🔴' };

export function ReadinessCard(props: { report: ReadinessReport }) {
  const { s, st, lead } = useEvent();
  const { report } = props;
  return (
    <div class="card">
      <div class="row" style={{ alignItems: 'flex-start', flexWrap: 'nowrap' }}>
        <ReadinessRing score={report.score} state={report.state} />
        <div class="col grow">
          <span
            class={`state ${report.state}`}
            style={{ alignSelf: 'flex-start' }}
          >{`${STATE_GLYPHS[report.state] ?? '●'} ${report.label}`}</span>
          <EventWhen meta={s.meta} />
          <span class="small">
            {PHASE_LABELS[eventPhase(s, Date.now())]}
            {lead && (
              <>
                {' · '}
                <button type="button" class="btn sm" onClick={() => void st.act('phase', 'main', { phase: 'day' })}>
                  Preview Event Day Mode
                </button>
              </>
            )}
          </span>
        </div>
      </div>
      <div class="hr" />
      <h2>
        Why {report.score}%?<small>What the readiness score is made of</small>
      </h2>
      {report.factors.map((f, i) => (
        <div key={i} class="factor row" style={{ flexWrap: 'nowrap', alignItems: 'flex-start' }}>
          <span>{FACTOR_GLYPHS[f.kind] ?? '🟡'}</span>
          <div class="grow">
            <b>{f.label}</b>
            {f.effect !== 0 && ` (${f.effect} pts)`}
            <div class="small muted">{f.detail}</div>
          </div>
          {f.ids && f.ids.length > 0 && <a href={eventHref(idsLink(f.ids, FACTOR_LINK_LIMIT))}>Show</a>}
        </div>
      ))}
    </div>
  );
}
