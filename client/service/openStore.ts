// The one open event store.
import { EventStore } from './eventStore';
import { notifyChange } from './signal';

export let activeEventStore: EventStore | null = null;

export function openEventStore(eventId: string, me: string): EventStore {
  if (activeEventStore?.eid === eventId) return activeEventStore;
  activeEventStore?.close();
  activeEventStore = new EventStore(eventId, me);
  notifyChange();
  return activeEventStore;
}

export function closeEventStore(): void {
  if (!activeEventStore) return;
  activeEventStore.close();
  activeEventStore = null;
  notifyChange();
}

export function currentEventStore(): EventStore | null {
  return activeEventStore;
}
