// The activity form: edits a working copy and saves it whole.
import { useEffect, useRef, useState } from 'preact/hooks';
import { liveItems } from '../../../model';
import { PeopleChecklist, PersonSelect, useEvent } from '../../../frame';
import { activitySave } from './activitySave';
import type { ActivityDraft } from './activitySave';
import { TEXT_LIMITS } from '../../../service';

export function ActivityEditor(props: { activity: ActivityDraft; onDone: () => void }) {
  const { st, s, lead } = useEvent();
  const [draft, setDraft] = useState<ActivityDraft>(props.activity);
  const name = useRef<HTMLInputElement>(null);
  // The dialog frame focuses its first field; the name field takes it after that.
  useEffect(() => {
    const timer = setTimeout(() => name.current?.focus());
    return () => clearTimeout(timer);
  }, []);
  const set = (fields: Partial<ActivityDraft>) => setDraft({ ...draft, ...fields });
  const text = (field: 'icon' | 'title' | 'description') => (e: Event) =>
    set({ [field]: (e.currentTarget as HTMLInputElement).value });

  const save = () => {
    const change = activitySave(draft, lead, liveItems(s.activity).length);
    if (change.op === 'patch') void st.patch('activity', change.id, change.data);
    else void st.put('activity', change.data);
    props.onDone();
  };
  const remove = () => {
    if (!draft.id || !confirm(`Delete activity "${draft.title}"? Its tasks stay, without an activity.`)) return;
    void st.del('activity', draft.id);
    props.onDone();
  };

  return (
    <div class="col">
      <div class="row">
        <label class="f" style={{ width: '80px' }}>
          Icon
          <input class="in" value={draft.icon ?? ''} maxLength={TEXT_LIMITS.recordText} onInput={text('icon')} />
        </label>
        <label class="f grow">
          Name
          <input class="in" value={draft.title} maxLength={TEXT_LIMITS.recordText} onInput={text('title')} ref={name} />
        </label>
      </div>
      <label class="f">
        Description
        <textarea
          class="in"
          value={draft.description ?? ''}
          maxLength={TEXT_LIMITS.recordText}
          onInput={text('description')}
        />
      </label>
      {lead && (
        <PersonSelect s={s} label="Activity Owner" value={draft.ownerId} onChange={(ownerId) => set({ ownerId })} />
      )}
      <PeopleChecklist
        s={s}
        label="Activity Team"
        value={draft.memberIds ?? []}
        onChange={(memberIds) => set({ memberIds })}
      />
      <div class="row">
        <button type="button" class="btn pri" disabled={!draft.title.trim()} onClick={save}>
          Save
        </button>
        {draft.id && lead && (
          <button type="button" class="btn danger" onClick={remove}>
            Delete
          </button>
        )}
      </div>
    </div>
  );
}
