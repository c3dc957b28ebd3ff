// The events home's list: the service's overview, or the events saved on this device while the
// service cannot be reached. A failed ask is repeated until one succeeds.
import { useEffect, useState } from 'preact/hooks';
import { apiRequest, isUnreachable, RequestError, savedEventCopies, sendQueuedOps } from '../../service';
import { savedEventOverview } from './overview';
import type { EventOverview } from './types';

export interface EventsOverviewState {
  /** Absent until the first answer. */
  list?: EventOverview[];
  /** The list was worked out from saved copies: the service could not be reached. */
  saved: boolean;
  /** The service's text when it answered with a failure. */
  error: string;
}

/** A service that does not answer by then counts as unreachable. */
const ANSWER_WAIT_MS = 8000;
const RETRY_FIRST_MS = 2000;
const RETRY_MAX_MS = 30_000;

function retryDelay(failures: number): number {
  return Math.min(RETRY_MAX_MS, RETRY_FIRST_MS * 2 ** (failures - 1));
}

export function useEventsOverview(uid: string): EventsOverviewState {
  const [state, setState] = useState<EventsOverviewState>({ saved: false, error: '' });

  useEffect(() => {
    let stopped = false;
    let asking = false;
    /** A reason to ask came while an ask was under way: ask once more after it. */
    let askAgain = false;
    let failures = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;

    const ask = async () => {
      if (stopped) return;
      if (asking) {
        askAgain = true;
        return;
      }
      asking = true;
      askAgain = false;
      clearTimeout(timer);
      try {
        const answer = await apiRequest<EventOverview[]>('/api/overview', { timeoutMs: ANSWER_WAIT_MS });
        if (stopped) return;
        // The connection is back: changes queued meanwhile go out now.
        if (failures) void sendQueuedOps(uid);
        failures = 0;
        setState({ list: Array.isArray(answer) ? answer : [], saved: false, error: '' });
      } catch (error) {
        // A 401 has signed the person out: nothing more to ask.
        if (stopped || (error instanceof RequestError && error.status === 401)) return;
        failures++;
        if (isUnreachable(error)) {
          const now = Date.now();
          const saved = (await savedEventCopies(uid)).map((event) => savedEventOverview(event, uid, now));
          if (!stopped) setState({ list: saved, saved: true, error: '' });
        } else {
          setState({ list: [], saved: false, error: error instanceof Error ? error.message : String(error) });
        }
        if (!stopped) timer = setTimeout(ask, retryDelay(failures));
      } finally {
        asking = false;
      }
      if (askAgain && failures) void ask();
    };
    const askAgainIfFailing = () => {
      if (failures) void ask();
    };

    void ask();
    window.addEventListener('online', askAgainIfFailing);
    window.addEventListener('focus', askAgainIfFailing);
    return () => {
      stopped = true;
      clearTimeout(timer);
      window.removeEventListener('online', askAgainIfFailing);
      window.removeEventListener('focus', askAgainIfFailing);
    };
  }, [uid]);

  return state;
}
