// Leads only: duplicate the event at a new date, or keep its plan as my template.
import { useState } from 'preact/hooks';
import { askText, DateTimeField, useEvent } from '../../../frame';
import { apiRequest, TEXT_LIMITS, toast, withinLimit } from '../../../service';
import { DUPLICATE_OFFSET_MS, duplicateBody } from './settingsRules';

const COPY = ' (Copy)';
const failed = (e: unknown) => toast((e as Error).message, 'bad');

export function ReuseCard() {
  const { s, st } = useEvent();
  const meta = s.meta;
  // Taken once, when the page opens; the title is cut so that the name fits a new event's.
  const [name, setName] = useState(() => `${withinLimit(meta.title, TEXT_LIMITS.eventTitle - COPY.length)}${COPY}`);
  const [start, setStart] = useState(() => meta.start + DUPLICATE_OFFSET_MS);

  const duplicate = () =>
    apiRequest<{ id: string }>('/api/events', { body: duplicateBody(meta, st.eid, name, start) }).then((answer) => {
      toast('New event created.', 'ok');
      location.hash = `#/e/${encodeURIComponent(answer.id)}/`;
    }, failed);

  const saveTemplate = () => {
    const answer = askText('Template name', `${meta.type ?? ''} Plan`, TEXT_LIMITS.templateName);
    if (!answer) return;
    apiRequest(`/api/events/${encodeURIComponent(st.eid)}/template`, {
      body: { name: answer },
    }).then(() => toast('Saved to My Templates.', 'ok'), failed);
  };

  return (
    <div class="card" id="copy">
      <h2>Reuse This Plan</h2>
      <p class="small muted">
        Copies activities, tasks, checklists, dependencies, the schedule structure, budget categories and risks — moved
        to the new date. People, guests, messages, files and money paid are never copied.
      </p>
      <div class="grid g2">
        <label class="f">
          New event name
          <input
            class="in"
            value={name}
            maxLength={TEXT_LIMITS.eventTitle}
            onInput={(e) => setName(e.currentTarget.value)}
          />
        </label>
        <DateTimeField label="New date" value={start} onChange={(when) => when !== undefined && setStart(when)} />
      </div>
      <div class="row" style={{ marginTop: '8px' }}>
        <button type="button" class="btn pri" onClick={() => void duplicate()}>
          Duplicate Event
        </button>
        <button type="button" class="btn" onClick={saveTemplate}>
          Save As My Template
        </button>
      </div>
    </div>
  );
}
