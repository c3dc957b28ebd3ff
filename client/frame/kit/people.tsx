// Showing and picking event members. Guests are never offered as people.
import { liveItems } from '../../model';
import type { EventState, MemberRecord } from '../../model';

export function personName(id: string | null | undefined, s: EventState): string {
  if (id) return s.member[id]?.name ?? 'Former Member';
  return 'Unassigned';
}

export function PersonName(props: { id?: string | null; s: EventState }) {
  return <>{personName(props.id, props.s)}</>;
}

function pickable(s: EventState): MemberRecord[] {
  return liveItems(s.member).filter((m) => m.role !== 'guest');
}

export function PersonSelect(props: {
  s: EventState;
  value?: string | null;
  onChange: (userId: string | undefined) => void;
  label?: string;
  allowNone?: boolean;
  filter?: (m: MemberRecord) => boolean;
}) {
  const { s, filter } = props;
  const allowNone = props.allowNone ?? true;
  const people = pickable(s)
    .filter((m) => !filter || filter(m))
    .sort((a, b) => (a.name ?? '').localeCompare(b.name ?? ''));
  const listed = people.some((m) => m.userId === props.value);
  return (
    <label class="f">
      {props.label ?? 'Person'}
      <select
        class="in"
        value={listed ? (props.value as string) : allowNone ? '' : (people[0]?.userId ?? '')}
        onChange={(e) => props.onChange((e.currentTarget as HTMLSelectElement).value || undefined)}
      >
        {allowNone && <option value="">— Unassigned —</option>}
        {people.map((m) => (
          <option key={m.userId} value={m.userId}>
            {m.name}
            {m.title ? ` (${m.title})` : ''}
          </option>
        ))}
      </select>
    </label>
  );
}

export function PeopleChecklist(props: {
  s: EventState;
  value: string[];
  onChange: (ids: string[]) => void;
  label: string;
}) {
  const { value } = props;
  const toggle = (id: string, on: boolean) => props.onChange(on ? [...value, id] : value.filter((v) => v !== id));
  return (
    <fieldset class="f">
      <legend>{props.label}</legend>
      <div class="row">
        {pickable(props.s).map((m) => {
          const on = value.includes(m.userId);
          return (
            <label
              key={m.userId}
              class="chip"
              style={{ cursor: 'pointer', borderColor: on ? 'var(--gold)' : undefined }}
            >
              <input
                type="checkbox"
                checked={on}
                onChange={(e) => toggle(m.userId, (e.currentTarget as HTMLInputElement).checked)}
              />
              {m.name}
            </label>
          );
        })}
      </div>
    </fieldset>
  );
}
