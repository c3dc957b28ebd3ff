// The event's notification policy: leads only. Every change sends the whole
// effective policy with the one field replaced, so the defaults get stored too.
import { useState } from 'preact/hooks';
import { useEvent } from '../../../frame';
import { effectivePolicy } from '../../../model';
import type { EventPolicy } from '../../../model';
import { SettingToggle } from './SettingToggle';
import { COMPLETION_NOTIFY_LABELS, parseMinutes, policyWith, withAudience } from './settingsRules';

const MINUTE_FIELDS = [
  [
    'escalateAfterMins',
    'Overdue escalation: tell the activity owner after (minutes), then coordinators after (minutes)',
  ],
  ['defaultReminders', 'Default reminders (minutes before due)'],
] as const;

export function PolicyCard() {
  const { st, s } = useEvent();
  const policy = effectivePolicy(s.meta.policy);
  const [filled] = useState(policy);
  const save = <K extends keyof EventPolicy>(field: K, value: Required<EventPolicy>[K]) =>
    void st.patch('meta', 'main', { policy: policyWith(policy, field, value) });

  return (
    <div class="card">
      <h2>Event Notification Policy</h2>
      <div class="col">
        {MINUTE_FIELDS.map(([field, label]) => (
          <label key={field} class="f">
            {label}
            <input
              class="in"
              defaultValue={filled[field].join(', ')}
              onBlur={(e) => save(field, parseMinutes(e.currentTarget.value, field))}
            />
          </label>
        ))}
      </div>
      <SettingToggle
        label="Critical alerts may pass quiet hours"
        on={policy.criticalBypassQuiet}
        set={(on) => save('criticalBypassQuiet', on)}
      />
      <div class="small muted" style={{ marginTop: '8px' }}>
        Who hears when a task is completed:
      </div>
      {COMPLETION_NOTIFY_LABELS.map(([id, label]) => (
        <SettingToggle
          key={id}
          label={label}
          on={policy.completionNotify.includes(id)}
          set={(on) => save('completionNotify', withAudience(policy.completionNotify, id, on))}
        />
      ))}
    </div>
  );
}
