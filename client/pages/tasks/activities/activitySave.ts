// What saving the activity editor sends.
import type { ActivityRecord } from '../../../model';

export type ActivityDraft = Partial<ActivityRecord> & { title: string; icon?: string };

export type ActivitySave =
  { op: 'patch'; id: string; data: Partial<ActivityRecord> } | { op: 'put'; data: Omit<ActivityRecord, 'id'> };

/**
 * An existing activity is patched with its editable fields, and its owner only
 * by a lead (null when cleared); a new one is put last in the order.
 */
export function activitySave(draft: ActivityDraft, lead: boolean, liveCount: number): ActivitySave {
  if (draft.id) {
    const data: Partial<ActivityRecord> = {
      title: draft.title,
      icon: draft.icon,
      description: draft.description,
      memberIds: draft.memberIds ?? [],
    };
    if (lead) data.ownerId = draft.ownerId || null;
    return { op: 'patch', id: draft.id, data };
  }
  const { id: _id, ...fields } = draft;
  return { op: 'put', data: { ...fields, order: liveCount } };
}
