// The reply page's data: loaded when shown and every minute while shown. Once
// there is good data a failed reload keeps it (the check-in code stays at the
// door); only the service saying the invitation is gone replaces it.
//
// Everything held belongs to one link (event and token): opening another
// guest's link in the same tab starts over with nothing shown until that
// guest's data arrives, and an answer for a link no longer shown is dropped.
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

interface Held {
  /** The link the rest was loaded for. */
  link: string;
  data: RsvpPageData | null;
  error: string;
  staleBecause: string;
}

const invitationGone = (e: unknown) => e instanceof RequestError && e.status === 404;

/** One text for a link's two values, whatever characters they hold. */
const linkKey = (eventId: string, token: string) => JSON.stringify([eventId, token]);

export function useRsvpPage(eventId: string, token: string): RsvpPageState {
  const link = linkKey(eventId, token);
  const [held, setHeld] = useState<Held>(() => ({ link, data: null, error: '', staleBecause: '' }));
  /** The link shown now; null once the page has gone. */
  const shownLink = useRef<string | null>(link);

  const reload = async () => {
    try {
      const next = await loadRsvpPage(eventId, token);
      if (shownLink.current !== link) return;
      setHeld((h) => ({ link, data: next, error: h.link === link ? h.error : '', staleBecause: '' }));
    } catch (e) {
      if (shownLink.current !== link) return;
      const text = (e as Error).message;
      setHeld((h) => {
        const kept = h.link === link ? h.data : null;
        if (kept && !invitationGone(e)) return { ...h, staleBecause: text };
        return { link, data: kept, error: text, staleBecause: '' };
      });
    }
  };

  useEffect(() => {
    shownLink.current = link;
    void reload();
    const timer = setInterval(() => void reload(), RELOAD_MS);
    return () => {
      shownLink.current = null;
      clearInterval(timer);
    };
  }, [link]);

  if (held.link !== link) return { data: null, error: '', staleBecause: '', reload };
  return { data: held.data, error: held.error, staleBecause: held.staleBecause, reload };
}
