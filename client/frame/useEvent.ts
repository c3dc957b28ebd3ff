// The hook every event page starts with.
import { isLead, isTeam } from '../model';
import type { EventState, MemberRecord } from '../model';
import { currentEventStore, useStoreVersion } from '../service';
import type { EventStoreView } from '../service';

export interface EventView {
  st: EventStoreView;
  s: EventState;
  me: string;
  m: MemberRecord | undefined;
  lead: boolean;
  team: boolean;
}

/** Only used inside the event frame, which shows pages once the state is there. */
export function useEvent(): EventView {
  useStoreVersion();
  const st = currentEventStore()!;
  const s = st.s as EventState;
  const m = s.member[st.me];
  return { st, s, me: st.me, m, lead: isLead(m), team: isTeam(m) };
}
