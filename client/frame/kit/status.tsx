// Small status visuals: task status glyph, priority chip, progress bar, readiness ring.
import { PRIORITY_LABELS, TASK_STATUS_GLYPHS, TASK_STATUS_LABELS } from '../../model';
import type { Priority, TaskStatus } from '../../model';

export function StatusChip(props: { s?: TaskStatus | string }) {
  const s = (props.s ?? 'not_started') as TaskStatus;
  const label = TASK_STATUS_LABELS[s] ?? s;
  return (
    <span class={`st ${s}`} role="img" aria-label={label} title={label}>
      {TASK_STATUS_GLYPHS[s] ?? '○'}
    </span>
  );
}

const PRIORITY_MARKS: Partial<Record<Priority, string>> = { urgent: '‼ ', high: '! ' };

export function PriorityChip(props: { p?: Priority | null }) {
  const p = props.p;
  if (!p || p === 'normal') return null;
  return <span class={`chip ${p}`}>{(PRIORITY_MARKS[p] ?? '') + PRIORITY_LABELS[p]}</span>;
}

export function ProgressBar(props: { pct: number; label?: string }) {
  const width = Math.min(100, Math.max(0, props.pct));
  return (
    <div
      class="bar"
      role="progressbar"
      aria-valuenow={props.pct}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-label={props.label ?? 'Progress'}
    >
      <div class="i" style={{ width: `${width}%` }} />
    </div>
  );
}

export const RING_CIRCUMFERENCE = 2 * Math.PI * 62;

const RING_COLOURS: Record<string, string> = { on_track: 'var(--ok)', at_risk: 'var(--bad)' };

export function ReadinessRing(props: { score: number; state: string }) {
  const c = RING_CIRCUMFERENCE;
  return (
    <div class="ring" role="img" aria-label={`Event readiness ${props.score} percent`}>
      <svg width="150" height="150" viewBox="0 0 150 150" aria-hidden="true">
        <circle cx="75" cy="75" r="62" fill="none" stroke="var(--night)" stroke-width="14" />
        <circle
          cx="75"
          cy="75"
          r="62"
          fill="none"
          stroke={RING_COLOURS[props.state] ?? 'var(--warn)'}
          stroke-width="14"
          stroke-linecap="round"
          stroke-dasharray={`${(c * props.score) / 100} ${c}`}
        />
      </svg>
      <div class="v">
        <b>{props.score}%</b>
        <span>Event Readiness</span>
      </div>
    </div>
  );
}
