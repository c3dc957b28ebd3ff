// My notification preferences for this event, and push for this device.
import { useEvent } from '../../../frame';
import { effectiveNotificationPrefs } from '../../../model';
import type { EffectiveNotificationPrefs, MessageLevel, NotificationPrefs } from '../../../model';
import { apiRequest, enablePushNotifications, toast } from '../../../service';
import { prefsWith, saveMyPrefs } from './myPrefs';
import { SettingToggle } from './SettingToggle';
import { MESSAGE_LEVEL_OPTIONS } from './settingsRules';

type Toggles<G extends keyof NotificationPrefs> = readonly (readonly [
  keyof NonNullable<NotificationPrefs[G]>,
  string,
])[];

const TASK_TOGGLES: Toggles<'tasks'> = [
  ['assigned', 'New assignments'],
  ['completed', 'Task completion'],
  ['changed', 'Deadline and detail changes'],
  ['overdue', 'Overdue'],
  ['checklist', 'Checklist items'],
  ['dependency', 'Dependency completed'],
];
const MESSAGE_SELECTS: Toggles<'messages'> = [
  ['dm', 'Direct Messages'],
  ['task', 'Task Chat'],
  ['activity', 'Activity Chat'],
  ['event', 'Event Chat'],
];
const ANNOUNCEMENT_TOGGLES: Toggles<'announcements'> = [
  ['normal', 'Normal'],
  ['important', 'Important'],
  ['urgent', 'Urgent'],
  ['critical', 'Critical'],
];
const DELIVERY_TOGGLES: Toggles<'delivery'> = [
  ['inApp', 'In-App'],
  ['push', 'Push / On-Screen'],
  ['email', 'E-mail (high priority only)'],
];
const QUIET_DEFAULT = { from: '22:30', to: '07:00' };

async function turnOnPush(): Promise<void> {
  let result: string;
  try {
    result = await enablePushNotifications();
  } catch {
    toast('Push could not be turned on for this device.', 'bad');
    return;
  }
  if (result !== 'ok') {
    toast(result, 'info');
    return;
  }
  toast('Push notifications are on for this device.', 'ok');
  apiRequest('/api/push/test', { body: {} }).catch(() => undefined);
}

export function MyNotificationsCard() {
  const { st, m } = useEvent();
  const prefs = effectiveNotificationPrefs(m?.prefs);
  const save = (next: EffectiveNotificationPrefs) => saveMyPrefs(st, next);
  const toggles = <G extends 'tasks' | 'announcements' | 'delivery'>(group: G, rows: Toggles<G>) =>
    rows.map(([field, label]) => (
      <SettingToggle
        key={String(field)}
        label={label}
        on={!!(prefs[group] as Record<string, unknown>)[field as string]}
        set={(on) => save(prefsWith(prefs, group, field, on))}
      />
    ));
  const quiet = prefs.quiet;
  const setQuietTime = (end: 'from' | 'to', value: string) => {
    if (quiet && value) save({ ...prefs, quiet: { ...quiet, [end]: value } });
  };

  return (
    <div class="card" id="notify">
      <h2>
        My Notifications <small>for this event</small>
      </h2>
      <button type="button" class="btn" onClick={() => void turnOnPush()}>
        Turn On Push For This Device
      </button>
      <div class="grid g2" style={{ marginTop: '8px' }}>
        <div>
          <h3>Tasks</h3>
          {toggles('tasks', TASK_TOGGLES)}
        </div>
        <div>
          <h3>Messages</h3>
          {MESSAGE_SELECTS.map(([field, label]) => (
            <MessageLevelSelect
              key={field}
              label={label}
              value={prefs.messages[field] ?? 'all'}
              set={(level) => save(prefsWith(prefs, 'messages', field, level))}
            />
          ))}
          <h3 style={{ marginTop: '12px' }}>Announcements</h3>
          {toggles('announcements', ANNOUNCEMENT_TOGGLES)}
        </div>
        <div>
          <h3>Delivery</h3>
          {toggles('delivery', DELIVERY_TOGGLES)}
        </div>
        <div>
          <h3>Quiet Hours</h3>
          <SettingToggle
            label="Use quiet hours"
            on={!!quiet}
            set={(on) => save({ ...prefs, quiet: on ? { ...QUIET_DEFAULT } : null })}
          />
          {quiet && (
            <div class="row" style={{ marginTop: '8px' }}>
              <label class="f grow">
                From
                <input
                  class="in"
                  type="time"
                  value={quiet.from}
                  onChange={(e) => setQuietTime('from', e.currentTarget.value)}
                />
              </label>
              <label class="f grow">
                To
                <input
                  class="in"
                  type="time"
                  value={quiet.to}
                  onChange={(e) => setQuietTime('to', e.currentTarget.value)}
                />
              </label>
            </div>
          )}
          <p class="small muted">Normal alerts wait quietly in the Notification Center during quiet hours.</p>
        </div>
      </div>
    </div>
  );
}

function MessageLevelSelect(props: { label: string; value: MessageLevel; set: (level: MessageLevel) => void }) {
  return (
    <label class="setting-row">
      <span>{props.label}</span>
      <select
        class="in"
        style={{ maxWidth: '190px' }}
        value={props.value}
        onChange={(e) => props.set(e.currentTarget.value as MessageLevel)}
      >
        {MESSAGE_LEVEL_OPTIONS.map(([value, text]) => (
          <option key={value} value={value}>
            {text}
          </option>
        ))}
      </select>
    </label>
  );
}
