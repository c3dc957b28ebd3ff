// Individual responsibilities: one person's part of the task each.
import { useState } from 'preact/hooks';
import { formatDateTime, liveItems, newId } from '../../../model';
import type { Instant, TaskAssignment } from '../../../model';
import { DateTimeField, PersonName, PersonSelect, StatusChip } from '../../../frame';
import type { EventState } from '../../../model';
import type { DrawerContext } from './drawerContext';
import { drawerPart } from './drawerPart';
import { eventZone } from './drawerContext';
import { TEXT_LIMITS } from '../../../service';

export const AssignmentsSection = drawerPart(Assignments, { task: ['assignments'], event: ['member', 'meta'] });

function Assignments(props: { ctx: DrawerContext }) {
  const { task, s, me, rights, patch } = props.ctx;
  const list = task.assignments ?? [];
  const save = (assignments: TaskAssignment[]) => patch({ assignments });
  return (
    <section>
      <h3>Individual Responsibilities</h3>
      <div class="col">
        {list.map((a, index) => {
          const done = a.status === 'completed';
          return (
            <div key={a.id} class="row">
              <StatusChip s={a.status ?? 'not_started'} />
              <b>
                <PersonName id={a.userId} s={s} />
              </b>
              <span class="grow">{a.text}</span>
              {a.due != null && <span class="chip">{formatDateTime(a.due, eventZone(s))}</span>}
              {(rights.manage || a.userId === me) && (
                <button
                  type="button"
                  class="btn sm"
                  onClick={() =>
                    save(
                      list.map((old, i) =>
                        i === index ? { ...old, status: done ? 'in_progress' : 'completed' } : old,
                      ),
                    )
                  }
                >
                  {done ? 'Undo' : 'Done'}
                </button>
              )}
              {rights.manage && (
                <button
                  type="button"
                  class="btn ghost sm"
                  aria-label="Remove"
                  onClick={() => save(list.filter((_, i) => i !== index))}
                >
                  ✕
                </button>
              )}
            </div>
          );
        })}
      </div>
      {rights.manage && <AddAssignmentForm s={s} onAdd={(a) => save([...list, a])} />}
    </section>
  );
}

/** The first non-guest member by name: the picker shows this one until another is picked. */
export function firstPickable(s: EventState): string | undefined {
  return liveItems(s.member)
    .filter((m) => m.role !== 'guest')
    .sort((a, b) => (a.name ?? '').localeCompare(b.name ?? ''))[0]?.userId;
}

export function AddAssignmentForm(props: { s: EventState; onAdd: (a: TaskAssignment) => void }) {
  const [userId, setUserId] = useState<string | undefined>(undefined);
  const [text, setText] = useState('');
  const [due, setDue] = useState<Instant | undefined>(undefined);
  const person = userId ?? firstPickable(props.s);
  const add = () => {
    if (!person || !text) return;
    const assignment: TaskAssignment = { id: newId('as'), userId: person, text, status: 'not_started' };
    if (due != null) assignment.due = due;
    props.onAdd(assignment);
    setUserId(undefined);
    setText('');
    setDue(undefined);
  };
  return (
    <div class="grid g3" style={{ marginTop: '8px', alignItems: 'end' }}>
      <PersonSelect s={props.s} allowNone={false} value={person} onChange={setUserId} />
      <label class="f">
        Their part
        <input
          class="in"
          placeholder="e.g. Stage lighting"
          maxLength={TEXT_LIMITS.recordText}
          value={text}
          onInput={(e) => setText((e.currentTarget as HTMLInputElement).value)}
        />
      </label>
      <DateTimeField label="Due" value={due} onChange={setDue} />
      <button type="button" class="btn" disabled={!text || !person} onClick={add}>
        Add
      </button>
    </div>
  );
}
