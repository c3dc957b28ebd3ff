// The open room's notification level, stored in my own member record.
import { effectiveNotificationPrefs, roomNotifyLevel } from '../../../model';
import { useEvent } from '../../../frame';
import { toast } from '../../../service';
import { prefsWithRoom, ROOM_NOTIFY_OPTIONS, roomSettingFor } from './roomSettings';

export function RoomNotifySelect(props: { room: string }) {
  const { st, s, me, m } = useEvent();
  const level = roomNotifyLevel(effectiveNotificationPrefs(m?.prefs), props.room);
  const setRoomLevel = (value: string) => {
    const setting = roomSettingFor(value, Date.now(), s.meta.end);
    void st.patch('member', me, { prefs: prefsWithRoom(m, props.room, setting) });
    toast('Notification setting saved for this conversation.', 'ok');
  };
  return (
    <select
      class="in"
      style={{ maxWidth: '190px', height: '32px', minHeight: '32px', padding: '2px 8px' }}
      aria-label="Notifications for this conversation"
      value={level}
      onChange={(e) => setRoomLevel((e.currentTarget as HTMLSelectElement).value)}
    >
      {ROOM_NOTIFY_OPTIONS.map((o) => (
        <option key={o.value} value={o.value}>
          {o.label}
        </option>
      ))}
    </select>
  );
}
