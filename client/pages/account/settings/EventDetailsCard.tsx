// The event's own details and mode: leads only. Text fields are filled once and
// saved when they lose focus; dates and the mode always show the stored value.
import { useState } from 'preact/hooks';
import { DateTimeField, useEvent } from '../../../frame';
import type { EventMeta } from '../../../model';
import { knownTimeZone, PHASE_MODE_OPTIONS } from './settingsRules';
import { TEXT_LIMITS } from '../../../service';

const ZONE_MESSAGE = 'Enter a time-zone name such as Europe/Paris.';

type TextKey = 'title' | 'type' | 'venue' | 'address' | 'description';

export function EventDetailsCard() {
  const { st, s } = useEvent();
  const meta = s.meta;
  const [filled] = useState<EventMeta>(meta);
  const [zoneRefused, setZoneRefused] = useState(false);
  // Drawn again when a change is not taken, so the field shows the stored value again.
  const [, redraw] = useState(0);

  /** Name and venue are saved only when changed; the others at every loss of focus. */
  const saveText = (key: TextKey, text: string) => {
    if ((key === 'title' || key === 'venue') && text === (meta[key] ?? '')) return;
    void st.patch('meta', 'main', { [key]: text });
  };
  const textInput = (key: TextKey) => ({
    class: 'in',
    defaultValue: filled[key] ?? '',
    maxLength: key === 'title' ? TEXT_LIMITS.eventTitle : TEXT_LIMITS.recordText,
    onBlur: (e: FocusEvent) => saveText(key, (e.currentTarget as HTMLInputElement).value),
  });
  const saveDate = (key: 'start' | 'end', when: number | undefined) => {
    if (when === undefined) redraw((n) => n + 1);
    else void st.patch('meta', 'main', { [key]: when });
  };
  // A zone the platform does not know is never stored; an emptied field clears the zone.
  const saveZone = (text: string) => {
    const zone = text.trim() ? knownTimeZone(text) : null;
    const refused = !!text.trim() && zone === null;
    setZoneRefused(refused);
    if (!refused) void st.patch('meta', 'main', { tz: zone });
  };

  return (
    <div class="card">
      <h2>Event</h2>
      <div class="grid g2">
        <label class="f">
          Name
          <input {...textInput('title')} />
        </label>
        <label class="f">
          Type
          <input {...textInput('type')} />
        </label>
        <DateTimeField label="Starts" value={meta.start} onChange={(when) => saveDate('start', when)} />
        <DateTimeField label="Ends" value={meta.end} onChange={(when) => saveDate('end', when)} />
        <label class="f">
          Venue
          <input {...textInput('venue')} />
        </label>
        <label class="f">
          Address
          <input {...textInput('address')} />
        </label>
        <div class="f">
          <label class="f">
            Time Zone
            <input
              class="in"
              defaultValue={filled.tz ?? ''}
              aria-invalid={zoneRefused}
              aria-describedby={zoneRefused ? 'settings-tz-error' : undefined}
              onBlur={(e) => saveZone(e.currentTarget.value)}
            />
          </label>
          {zoneRefused && (
            <span id="settings-tz-error" class="small err" role="alert">
              {ZONE_MESSAGE}
            </span>
          )}
        </div>
        <label class="f">
          Mode
          <select
            class="in"
            value={meta.phaseOverride ?? ''}
            onChange={(e) => void st.act('phase', 'main', { phase: e.currentTarget.value || null })}
          >
            {PHASE_MODE_OPTIONS.map(([value, text]) => (
              <option key={value} value={value}>
                {text}
              </option>
            ))}
          </select>
        </label>
      </div>
      <label class="f" style={{ marginTop: '10px' }}>
        Description
        <textarea
          class="in"
          rows={3}
          defaultValue={filled.description ?? ''}
          maxLength={TEXT_LIMITS.recordText}
          onBlur={(e) => saveText('description', e.currentTarget.value)}
        />
      </label>
    </div>
  );
}
