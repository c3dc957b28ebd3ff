// The new task and new subtask dialog, with checklist suggestions that follow the title.
import { useRef, useState } from 'preact/hooks';
import { liveItems } from '../../../model';
import type { Priority } from '../../../model';
import { DateTimeField, goTo, Modal, PersonSelect, useEvent } from '../../../frame';
import { ActivityOptions, LabeledSelect, PriorityOptions } from '../selects';
import { suggestChecklist } from './checklistSuggestions';
import { allPicked, newTaskRecord, startDraft, togglePick } from './newTaskDraft';
import type { NewTaskDraft } from './newTaskDraft';
import { TEXT_LIMITS } from '../../../service';

export function NewTaskDialog(props: { onClose: () => void; defaultActivity?: string; parentId?: string }) {
  const { st, s, me } = useEvent();
  const parent = props.parentId ? s.task[props.parentId] : undefined;
  const [draft, setDraft] = useState<NewTaskDraft>(() => startDraft(s, me, props.defaultActivity, parent));
  const [picks, setPicks] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);
  // Set at once, before any render, so a second click or Enter cannot create a second task.
  const creating = useRef(false);
  const shown = suggestChecklist(draft.title);
  const set = (fields: Partial<NewTaskDraft>) => setDraft({ ...draft, ...fields });
  const ready = draft.title.trim() !== '' && !busy;

  const createTask = async () => {
    if (creating.current || !draft.title.trim()) return;
    creating.current = true;
    setBusy(true);
    try {
      const result = await st.put('task', newTaskRecord(draft, picks, shown, props.parentId));
      props.onClose();
      if (!props.parentId && result.id) goTo(`task/${encodeURIComponent(result.id)}`);
    } finally {
      creating.current = false;
      setBusy(false);
    }
  };

  return (
    <Modal title={props.parentId ? 'New Subtask' : 'New Task'} onClose={props.onClose}>
      <div class="col">
        <label class="f">
          What needs to be done?
          <input
            class="in"
            placeholder="e.g. Book photographer"
            maxLength={TEXT_LIMITS.recordText}
            value={draft.title}
            onInput={(e) => set({ title: (e.currentTarget as HTMLInputElement).value })}
            onKeyDown={(e) => {
              if (e.key !== 'Enter') return;
              // Offline the dialog closes before this key's default action, which would then press
              // the button that focus returns to ("+ Task") and open an empty dialog again.
              e.preventDefault();
              void createTask();
            }}
          />
        </label>
        {shown.length > 0 && (
          <div class="card">
            <div class="small">💡 Suggested checklist — tick what you want to add</div>
            <div class="row" style={{ marginTop: '8px' }}>
              {shown.map((text) => {
                const on = picks.includes(text);
                return (
                  <label
                    key={text}
                    class="chip"
                    style={{ cursor: 'pointer', borderColor: on ? 'var(--gold)' : undefined }}
                  >
                    <input type="checkbox" checked={on} onChange={() => setPicks(togglePick(picks, text))} /> {text}
                  </label>
                );
              })}
            </div>
            <button
              type="button"
              class="btn sm"
              style={{ marginTop: '8px' }}
              onClick={() => setPicks(allPicked(picks, shown) ? [] : [...shown])}
            >
              {allPicked(picks, shown) ? 'Clear' : 'Add All'}
            </button>
          </div>
        )}
        <div class="grid g2">
          {!props.parentId && (
            <LabeledSelect
              label="Activity"
              value={draft.activityId ?? ''}
              onChange={(id) => set({ activityId: id || undefined })}
            >
              <option value="">— None —</option>
              <ActivityOptions activities={liveItems(s.activity)} />
            </LabeledSelect>
          )}
          <PersonSelect s={s} label="Task Owner" value={draft.ownerId} onChange={(ownerId) => set({ ownerId })} />
          <DateTimeField label="Due" value={draft.due} onChange={(due) => set({ due })} />
          <LabeledSelect label="Priority" value={draft.priority} onChange={(p) => set({ priority: p as Priority })}>
            <PriorityOptions />
          </LabeledSelect>
        </div>
        <div class="row">
          <button type="button" class="btn pri" disabled={!ready} onClick={() => void createTask()}>
            Create
          </button>
          <span class="muted small">You can add team, subtasks, dependencies and files next.</span>
        </div>
      </div>
    </Modal>
  );
}
