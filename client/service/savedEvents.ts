// The saved copies of events on this device, by the person they belong to.
import { loadAllOffline } from './offlineDb';
import type { OfflineEventCopy } from './storeTypes';

const COPY_PREFIX = 'ev:';

export function offlineCopyKey(eventId: string): string {
  return `${COPY_PREFIX}${eventId}`;
}

export interface SavedEvent {
  eventId: string;
  copy: OfflineEventCopy;
}

/** The copies saved for this person; none when the database cannot be read. */
export async function savedEventCopies(uid: string): Promise<SavedEvent[]> {
  const entries = await loadAllOffline<OfflineEventCopy>(COPY_PREFIX);
  return (entries ?? [])
    .filter(({ value }) => !!value && typeof value === 'object' && value.uid === uid && !!value.state?.meta)
    .map(({ key, value }) => ({ eventId: key.slice(COPY_PREFIX.length), copy: value }));
}
