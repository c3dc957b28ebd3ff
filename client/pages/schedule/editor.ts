// The item editor's form and what its Save sends.
import type { ScheduleItem } from '../../model';

/** The form: a copy of the item where a cleared optional field is held as null. */
export type ScheduleDraft = { [K in keyof ScheduleItem]?: ScheduleItem[K] | null };

const NOT_SENT = new Set(['id', 'ver', 'upd', 'by', 'pending']);

export function newItemDraft(eventStart: number): ScheduleDraft {
  return { title: '', start: eventStart, status: 'planned', kind: 'run' };
}

function sameValue(a: unknown, b: unknown): boolean {
  return (a ?? null) === (b ?? null);
}

/**
 * Only what the person changed, cleared fields as null. Sending back the status or delay read when
 * the editor opened would silently undo a start or a delay someone made meanwhile.
 */
export function changedFields(original: ScheduleDraft, form: ScheduleDraft): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const key of Object.keys(form) as (keyof ScheduleDraft)[]) {
    if (NOT_SENT.has(key) || sameValue(original[key], form[key])) continue;
    out[key] = form[key] ?? null;
  }
  return out;
}

/** A new record for `put`: the form without empty fields. */
export function newRecord(form: ScheduleDraft): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(form)) {
    if (!NOT_SENT.has(key) && value !== null && value !== undefined && value !== '') out[key] = value;
  }
  return out;
}
