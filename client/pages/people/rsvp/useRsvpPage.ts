// The reply page's data: loaded when shown and every minute while shown. Once
// there is good data a failed reload keeps it (the check-in code stays at the
// door); only the service saying the invitation is gone replaces it.
import { useEffect, useRef, useState } from 'preact/hooks';
import { RequestError } from '../../../service';
import { loadRsvpPage, type RsvpPageData } from './rsvpApi';

export const RELOAD_MS = 60_000;

export interface RsvpPageState {
  data: RsvpPageData | null;
  /** Set when the page cannot be shown: the first load failed, or the invitation is gone. */
  error: string;
  /** Why the last reload failed while older data stays shown; empty after a good one. */
  staleBecause: string;
  reload: () => Promise<void>;
}

const invitationGone = (e: unknown) => e instanceof RequestError && e.status === 404;

export function useRsvpPage(eventId: string, token: string): RsvpPageState {
  const [data, setData] = useState<RsvpPageData | null>(null);
  const [error, setError] = useState('');
  const [staleBecause, setStaleBecause] = useState('');
  const shown = useRef(true);
  const hadData = useRef(false);

  const reload = async () => {
    try {
      const next = await loadRsvpPage(eventId, token);
      if (!shown.current) return;
      hadData.current = true;
      setData(next);
      setStaleBecause('');
    } catch (e) {
      if (!shown.current) return;
      const text = (e as Error).message;
      if (hadData.current && !invitationGone(e)) setStaleBecause(text);
      else setError(text);
    }
  };

  useEffect(() => {
    shown.current = true;
    void reload();
    const timer = setInterval(() => void reload(), RELOAD_MS);
    return () => {
      shown.current = false;
      clearInterval(timer);
    };
  }, [eventId, token]);

  return { data, error, staleBecause, reload };
}
