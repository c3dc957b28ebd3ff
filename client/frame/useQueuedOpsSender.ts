// Changes queued for events that are not open go out at start-up and whenever the connection comes
// back: the platform's online signal, or the open event's socket getting its snapshot again.
import { useEffect } from 'preact/hooks';
import { currentEventStore, sendQueuedOps, useStoreValue } from '../service';

export function useQueuedOpsSender(uid: string | undefined): void {
  const openEventLive = useStoreValue(() => currentEventStore()?.conn === 'online');

  useEffect(() => {
    if (!uid) return;
    const send = () => void sendQueuedOps(uid);
    send();
    window.addEventListener('online', send);
    return () => window.removeEventListener('online', send);
  }, [uid]);

  useEffect(() => {
    if (uid && openEventLive) void sendQueuedOps(uid);
  }, [uid, openEventLive]);
}
