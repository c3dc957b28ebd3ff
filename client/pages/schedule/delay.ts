// The delay dialog's choices, preview texts and the toast after applying.
import type { DelayPreview } from '../../model';

export const DELAY_CHOICES = [-15, 10, 15, 30, 45, 60] as const;
export const DEFAULT_DELAY_MINS = 15;

export function choiceLabel(mins: number): string {
  return `${mins > 0 ? '+' : ''}${mins} min`;
}

/** An emptied or unreadable minutes input counts as 0. */
export function minutesFromInput(text: string): number {
  const n = Number(text);
  return Number.isFinite(n) ? n : 0;
}

export function willMoveText(count: number): string {
  return `${count} item${count === 1 ? '' : 's'} will move`;
}

/** The confirmation after "Apply And Notify": the service's count, else (offline) the preview's; none after a refusal. */
export function movedToast(result: { ok: boolean; moved?: number }, preview: DelayPreview): string | null {
  if (!result.ok) return null;
  return `Moved ${result.moved ?? preview.moved.length} item(s).`;
}
