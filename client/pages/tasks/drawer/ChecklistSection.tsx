// The checklist: items with their small editor, adding and suggesting items.
import { useState } from 'preact/hooks';
import { formatDateTime, newId } from '../../../model';
import type { ChecklistItem, EventState } from '../../../model';
import { DateTimeField, PersonName, PersonSelect } from '../../../frame';
import { suggestChecklist } from '../newTask/checklistSuggestions';
import { BlurField } from './BlurField';
import type { DrawerContext } from './drawerContext';
import { drawerPart } from './drawerPart';
import { eventZone } from './drawerContext';
import { mayTickItem } from './taskRules';
import { TEXT_LIMITS } from '../../../service';

export const ChecklistSection = drawerPart(Checklist, {
  task: ['checklist', 'title', 'memberIds'],
  event: ['member', 'meta'],
});

function Checklist(props: { ctx: DrawerContext }) {
  const { task, s, me, rights, patch } = props.ctx;
  const [text, setText] = useState('');
  const items = task.checklist ?? [];
  const missing = suggestChecklist(task.title).filter((t) => !items.some((item) => item.text === t));
  const save = (checklist: ChecklistItem[]) => patch({ checklist });
  const add = (texts: string[]) => save([...items, ...texts.map((t) => ({ id: newId('c'), text: t }))]);

  return (
    <section>
      <h3>
        Checklist{' '}
        <small class="muted">
          {items.filter((i) => i.done).length}/{items.length}
        </small>
      </h3>
      <div class="col">
        {items.map((item, index) => (
          <ChecklistItemRow
            key={item.id}
            s={s}
            item={item}
            canEdit={rights.manage}
            canTick={mayTickItem(task, item, me, rights)}
            onChange={(changed) => save(items.map((old, i) => (i === index ? changed : old)))}
            onRemove={() => save(items.filter((_, i) => i !== index))}
          />
        ))}
      </div>
      {rights.manage && (
        <div class="row" style={{ marginTop: '8px' }}>
          <input
            class="in grow"
            style={{ width: 'auto' }}
            placeholder="Add checklist item"
            aria-label="Add checklist item"
            maxLength={TEXT_LIMITS.recordText}
            value={text}
            onInput={(e) => setText((e.currentTarget as HTMLInputElement).value)}
            onKeyDown={(e) => {
              if (e.key !== 'Enter' || !text.trim()) return;
              add([text.trim()]);
              setText('');
            }}
          />
          {missing.length > 0 && (
            <button type="button" class="btn sm" onClick={() => add(missing)}>
              💡 Suggest Items
            </button>
          )}
        </div>
      )}
    </section>
  );
}

export function ChecklistItemRow(props: {
  s: EventState;
  item: ChecklistItem;
  canEdit: boolean;
  canTick: boolean;
  onChange: (item: ChecklistItem) => void;
  onRemove: () => void;
}) {
  const { item, s } = props;
  const [editing, setEditing] = useState(false);
  const zone = eventZone(s);
  const set = (fields: Partial<ChecklistItem>) => props.onChange({ ...item, ...fields });
  return (
    <div>
      <div class="row">
        <input
          type="checkbox"
          style={{ width: '20px', height: '20px' }}
          aria-label={item.text}
          checked={!!item.done}
          disabled={!props.canTick}
          onChange={(e) => set({ done: (e.currentTarget as HTMLInputElement).checked })}
        />
        <span
          class={item.done ? 'muted grow' : 'grow'}
          style={item.done ? { textDecoration: 'line-through' } : undefined}
        >
          {item.text}
        </span>
        {item.assignee && (
          <span class="chip">
            👤 <PersonName id={item.assignee} s={s} />
          </span>
        )}
        {item.due != null && <span class="chip">{formatDateTime(item.due, zone)}</span>}
        {item.done && item.doneAt != null && (
          <span class="small muted">
            ✓ <PersonName id={item.doneBy} s={s} /> {formatDateTime(item.doneAt, zone)}
          </span>
        )}
        {props.canEdit && (
          <button type="button" class="btn ghost sm" aria-label="Edit item" onClick={() => setEditing(!editing)}>
            ⋯
          </button>
        )}
      </div>
      {editing ? (
        <div class="grid g3">
          <PersonSelect
            s={s}
            label="Assigned To"
            value={item.assignee}
            onChange={(assignee) => set({ assignee: assignee ?? null })}
          />
          <DateTimeField label="Due" value={item.due} onChange={(due) => set({ due: due ?? null })} />
          <label class="f">
            Note
            <BlurField value={item.note ?? ''} onCommit={(note) => set({ note })} />
          </label>
          <button type="button" class="btn danger" onClick={props.onRemove}>
            Remove Item
          </button>
        </div>
      ) : (
        item.note && (
          <div class="small muted" style={{ marginLeft: '28px' }}>
            {item.note}
          </div>
        )
      )}
    </div>
  );
}
