// The hooks every event page starts with.
import { isLead, isTeam } from '../model';
import type { CollectionName, EventState, MemberRecord } from '../model';
import { currentEventStore, useStoreValue, useStoreVersion } from '../service';
import type { EventStoreView } from '../service';

export interface EventView {
  st: EventStoreView;
  s: EventState;
  me: string;
  m: MemberRecord | undefined;
  lead: boolean;
  team: boolean;
}

function eventView(): EventView {
  const st = currentEventStore()!;
  const s = st.s as EventState;
  const m = s.member[st.me];
  return { st, s, me: st.me, m, lead: isLead(m), team: isTeam(m) };
}

/** Draws again at every change signal. Only used inside the event frame, which shows pages once the state is there. */
export function useEvent(): EventView {
  useStoreVersion();
  return eventView();
}

const readRecordsVersion = () => currentEventStore()?.recordsVersion ?? 0;

/**
 * Like useEvent, but draws again only when the records change as a view shows
 * them: not for presence, typing, notifications, the outbox, or the service's
 * stamps confirming my own change (`ver`, `upd`, `history`, `actualStart`,
 * `doneAt`). For views that show none of those.
 */
export function useEventRecords(): EventView {
  useStoreValue(readRecordsVersion);
  return eventView();
}

/**
 * Like useEventRecords, and also when the service stamps the one record
 * `kind`/`id` (the records keep their shown fields, the record is replaced).
 * For the view of one record that shows its stamps, such as a drawer.
 */
export function useEventRecordStamps(kind: CollectionName, id: string): EventView {
  useStoreValue(readRecordsVersion);
  useStoreValue(() => currentEventStore()?.s?.[kind][id]);
  return eventView();
}
