// Notification preferences are kept twice: on my member record of the open
// event (the one the client reads) and on my account (the service's copy).
import { apiRequest } from '../../../service';
import type { EventStoreView } from '../../../service';
import type { EffectiveNotificationPrefs } from '../../../model';

export function saveMyPrefs(st: EventStoreView, prefs: EffectiveNotificationPrefs): void {
  void st.patch('member', st.me, { prefs });
  apiRequest('/api/me', { method: 'PATCH', body: { prefs } }).catch(() => undefined);
}

/** The preferences with one field of one group replaced. */
export function prefsWith<G extends 'tasks' | 'messages' | 'announcements' | 'delivery'>(
  prefs: EffectiveNotificationPrefs,
  group: G,
  field: keyof EffectiveNotificationPrefs[G],
  value: unknown,
): EffectiveNotificationPrefs {
  return { ...prefs, [group]: { ...prefs[group], [field]: value } };
}
