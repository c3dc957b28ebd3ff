// The new-task dialog's working copy and the record it creates.
import { liveItems, newId } from '../../../model';
import type { EventState, Instant, Priority, TaskRecord } from '../../../model';

export interface NewTaskDraft {
  title: string;
  activityId?: string;
  ownerId?: string;
  priority: Priority;
  due?: Instant;
}

/** Starting values: the caller's activity, else the parent's, else the first live activity; me as owner; the parent's due time. */
export function startDraft(s: EventState, me: string, defaultActivity?: string, parent?: TaskRecord): NewTaskDraft {
  const activityId = defaultActivity || parent?.activityId || liveItems(s.activity)[0]?.id || undefined;
  return { title: '', activityId, ownerId: me || undefined, priority: 'normal', due: parent?.due ?? undefined };
}

/**
 * The task to put. Only picks among the suggestions still shown are added, in
 * pick order: what the person sees ticked is what they get.
 */
export function newTaskRecord(
  draft: NewTaskDraft,
  picks: string[],
  shown: string[],
  parentId?: string,
): Omit<TaskRecord, 'id'> {
  const record: Omit<TaskRecord, 'id'> = {
    title: draft.title,
    priority: draft.priority,
    status: 'not_started',
    estMins: 60,
    checklist: picks.filter((text) => shown.includes(text)).map((text) => ({ id: newId('c'), text })),
  };
  if (draft.activityId) record.activityId = draft.activityId;
  if (draft.ownerId) record.ownerId = draft.ownerId;
  if (draft.due) record.due = draft.due;
  if (parentId) record.parentId = parentId;
  return record;
}

/** Ticking a suggestion adds it to the picks or removes it. */
export function togglePick(picks: string[], text: string): string[] {
  return picks.includes(text) ? picks.filter((p) => p !== text) : [...picks, text];
}

/** "Clear" when every shown suggestion is picked (by count), else "Add All". */
export function allPicked(picks: string[], shown: string[]): boolean {
  return picks.length === shown.length;
}
