// The event's open invitations, loaded for leads only. A failed load keeps the
// list it had, and an answer older than the last one asked for is dropped.
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { listInvitations } from './invitesApi';
import type { Invitation } from './invitesApi';

/**
 * `members` names the event's members: someone joining used an invitation, whose
 * count of uses only the service knows, so a change to it loads the list again.
 */
export function useInvitations(
  eventId: string,
  lead: boolean,
  members: string,
): { list: Invitation[]; reload: () => void } {
  const [list, setList] = useState<Invitation[]>([]);
  const asked = useRef(0);
  const reload = useCallback(() => {
    if (!lead) return;
    const ask = ++asked.current;
    listInvitations(eventId).then(
      (loaded) => {
        if (ask === asked.current && Array.isArray(loaded)) setList(loaded);
      },
      () => undefined,
    );
  }, [eventId, lead]);
  useEffect(reload, [reload, members]);
  return { list, reload };
}
