// My own away period, which the workload findings warn about.
import { useState } from 'preact/hooks';
import { DateTimeField, useEvent } from '../../../frame';
import { DAY_MS } from '../../../model';

const DEFAULT_AWAY_MS = 3 * DAY_MS;

export function AwayDatesForm(props: { onDone: () => void }) {
  const { st, m, me } = useEvent();
  const stored = m?.away;
  const [period, setPeriod] = useState<{ from?: number; to?: number }>(() => {
    if (stored) return { from: stored.from, to: stored.to };
    const now = Date.now();
    return { from: now, to: now + DEFAULT_AWAY_MS };
  });
  const save = (away: { from?: number; to?: number } | null) => {
    void st.patch('member', me, { away: away as { from: number; to: number } | null });
    props.onDone();
  };
  return (
    <div class="col">
      <p class="muted">
        Coordinators see a warning when your tasks fall due while you are away, so they can plan help.
      </p>
      <div class="grid g2">
        <DateTimeField label="From" value={period.from} onChange={(from) => setPeriod((p) => ({ ...p, from }))} />
        <DateTimeField label="To" value={period.to} onChange={(to) => setPeriod((p) => ({ ...p, to }))} />
      </div>
      <div class="row">
        <button type="button" class="btn pri" onClick={() => save(period)}>
          Save
        </button>
        {stored && (
          <button type="button" class="btn" onClick={() => save(null)}>
            Clear
          </button>
        )}
      </div>
    </div>
  );
}
