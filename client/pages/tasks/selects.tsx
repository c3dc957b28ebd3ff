// The labelled selects the task views share.
import type { ComponentChildren } from 'preact';
import { PRIORITY_LABELS } from '../../model';
import type { ActivityRecord } from '../../model';

export function LabeledSelect(props: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  children: ComponentChildren;
}) {
  return (
    <label class="f">
      {props.label}
      <select
        class="in"
        value={props.value}
        onChange={(e) => props.onChange((e.currentTarget as HTMLSelectElement).value)}
      >
        {props.children}
      </select>
    </label>
  );
}

/** One option per activity, shown as its icon, a blank and its title. */
export function ActivityOptions(props: { activities: ActivityRecord[] }) {
  return (
    <>
      {props.activities.map((a) => (
        <option key={a.id} value={a.id}>
          {a.icon} {a.title}
        </option>
      ))}
    </>
  );
}

export function PriorityOptions() {
  return (
    <>
      {Object.entries(PRIORITY_LABELS).map(([id, label]) => (
        <option key={id} value={id}>
          {label}
        </option>
      ))}
    </>
  );
}
