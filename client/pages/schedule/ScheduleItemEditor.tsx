// Adds, edits, cancels and deletes one schedule item.
import { useState } from 'preact/hooks';
import { liveItems, timeFormatter, type ScheduleItem, byStart } from '../../model';
import { DateTimeField, Modal, PersonSelect, useEvent } from '../../frame';
import { changedFields, newRecord, type ScheduleDraft } from './editor';
import { SCHEDULE_KIND_LABELS } from './kinds';
import { TEXT_LIMITS } from '../../service';

export function ScheduleItemEditor(props: { item: ScheduleDraft; onClose: () => void }) {
  const { s, st } = useEvent();
  const original = props.item;
  const [form, setForm] = useState<ScheduleDraft>(() => ({ ...original }));
  const set = (fields: ScheduleDraft) => setForm((f) => ({ ...f, ...fields }));
  const id = original.id;
  // "Runs After" times are in the device's zone.
  const time = timeFormatter();
  const others = byStart(liveItems(s.schedule).filter((i) => i.id !== id));

  const save = () => {
    if (id) {
      const fields = changedFields(original, form);
      if (Object.keys(fields).length) void st.patch('schedule', id, fields);
    } else {
      void st.put('schedule', newRecord(form));
    }
    props.onClose();
  };
  const cancelItem = () => {
    void st.patch('schedule', id!, { status: 'cancelled' });
    props.onClose();
  };
  const remove = () => {
    if (!confirm('Delete this schedule item?')) return;
    void st.del('schedule', id!);
    props.onClose();
  };

  return (
    <Modal title={id ? 'Edit Schedule Item' : 'Add To Schedule'} onClose={props.onClose}>
      <div class="col">
        <label class="f">
          Title
          <input
            class="in"
            autoFocus
            value={form.title ?? ''}
            maxLength={TEXT_LIMITS.recordText}
            onInput={(e) => set({ title: (e.currentTarget as HTMLInputElement).value })}
          />
        </label>
        <div class="grid g2">
          <DateTimeField label="Start" value={form.start} onChange={(t) => t !== undefined && set({ start: t })} />
          <DateTimeField label="End" value={form.end} onChange={(t) => set({ end: t ?? null })} />
          <PersonSelect s={s} label="Owner" value={form.ownerId} onChange={(u) => set({ ownerId: u ?? null })} />
          <Choice
            label="Type"
            value={form.kind ?? 'run'}
            options={Object.entries(SCHEDULE_KIND_LABELS)}
            onChange={(kind) => set({ kind: kind as ScheduleItem['kind'] })}
          />
          <Choice
            label="Activity"
            none="— None —"
            value={form.activityId}
            options={liveItems(s.activity).map((a) => [a.id, a.title])}
            onChange={(activityId) => set({ activityId })}
          />
          <Choice
            label="Runs After (moves with it)"
            none="— Independent —"
            value={form.after}
            options={others.map((i) => [i.id, `${time(i.start)} ${i.title}`])}
            onChange={(after) => set({ after })}
          />
          <label class="f">
            Location
            <input
              class="in"
              value={form.location ?? ''}
              maxLength={TEXT_LIMITS.recordText}
              onInput={(e) => set({ location: (e.currentTarget as HTMLInputElement).value })}
            />
          </label>
          <Choice
            label="Linked Task"
            none="— None —"
            value={form.taskId}
            options={liveItems(s.task).map((t) => [t.id, t.title])}
            onChange={(taskId) => set({ taskId })}
          />
        </div>
        <label class="f">
          Notes
          <textarea
            class="in"
            value={form.notes ?? ''}
            maxLength={TEXT_LIMITS.recordText}
            onInput={(e) => set({ notes: (e.currentTarget as HTMLTextAreaElement).value })}
          />
        </label>
        <label class="chip" style={{ alignSelf: 'flex-start', cursor: 'pointer' }}>
          <input
            type="checkbox"
            checked={!!form.guestVisible}
            onChange={(e) => set({ guestVisible: (e.currentTarget as HTMLInputElement).checked })}
          />
          {' Show on the guest page'}
        </label>
        <div class="row">
          <button type="button" class="btn pri" disabled={!form.title?.trim()} onClick={save}>
            Save
          </button>
          {id && (
            <>
              <button type="button" class="btn" onClick={cancelItem}>
                Cancel Item
              </button>
              <button type="button" class="btn danger" onClick={remove}>
                Delete
              </button>
            </>
          )}
        </div>
      </div>
    </Modal>
  );
}

/** A labelled select; with `none`, its empty first choice clears the field (null). */
function Choice(props: {
  label: string;
  value: string | null | undefined;
  options: [string, string][];
  none?: string;
  onChange: (value: string | null) => void;
}) {
  return (
    <label class="f">
      {props.label}
      <select
        class="in"
        value={props.value ?? ''}
        onChange={(e) => props.onChange((e.currentTarget as HTMLSelectElement).value || null)}
      >
        {props.none !== undefined && <option value="">{props.none}</option>}
        {props.options.map(([value, text]) => (
          <option key={value} value={value}>
            {text}
          </option>
        ))}
      </select>
    </label>
  );
}
