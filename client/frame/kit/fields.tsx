// The labelled inputs of the record forms, and the style of table cells that stay whole.
import type { ComponentChildren } from 'preact';
import { TEXT_LIMITS } from '../../service';

/** Amounts, dates and column headings stay whole; a narrow window scrolls their table sideways. */
export const NO_WRAP = { whiteSpace: 'nowrap', overflowWrap: 'normal' } as const;

/** `maxLength`: the service's limit for the text, by default that of a record's texts. */
export function TextField(props: {
  label: string;
  value: string | null | undefined;
  onInput: (text: string) => void;
  type?: 'text' | 'tel' | 'email';
  placeholder?: string;
  list?: string;
  maxLength?: number;
}) {
  return (
    <label class="f">
      {props.label}
      <input
        class="in"
        type={props.type ?? 'text'}
        value={props.value ?? ''}
        placeholder={props.placeholder}
        list={props.list}
        maxLength={props.maxLength ?? TEXT_LIMITS.recordText}
        onInput={(e) => props.onInput((e.currentTarget as HTMLInputElement).value)}
      />
    </label>
  );
}

/** Hands over the number typed, or undefined when the field is emptied. `min`, `max`: the service's range, when it has one. */
export function NumberField(props: {
  label: string;
  value: number | null | undefined;
  onInput: (n: number | undefined) => void;
  min?: number;
  max?: number;
}) {
  return (
    <label class="f">
      {props.label}
      <input
        class="in"
        type="number"
        min={props.min}
        max={props.max}
        value={props.value ?? ''}
        onInput={(e) => {
          const text = (e.currentTarget as HTMLInputElement).value;
          const n = Number(text);
          props.onInput(text === '' || !Number.isFinite(n) ? undefined : n);
        }}
      />
    </label>
  );
}

export function SelectField(props: {
  label: string;
  value: string | null | undefined;
  options: readonly (string | [string, string])[];
  onChange: (value: string) => void;
  children?: ComponentChildren;
}) {
  return (
    <label class="f">
      {props.label}
      <select
        class="in"
        value={props.value ?? ''}
        onChange={(e) => props.onChange((e.currentTarget as HTMLSelectElement).value)}
      >
        {props.children}
        {props.options.map((o) => {
          const [value, text] = typeof o === 'string' ? [o, o] : o;
          return (
            <option key={value} value={value}>
              {text}
            </option>
          );
        })}
      </select>
    </label>
  );
}

export function FormButtons(props: { canSave: boolean; onSave: () => void; onDelete?: () => void }) {
  return (
    <div class="row">
      <button type="button" class="btn pri" disabled={!props.canSave} onClick={props.onSave}>
        Save
      </button>
      {props.onDelete && (
        <button type="button" class="btn danger" onClick={props.onDelete}>
          Delete
        </button>
      )}
    </div>
  );
}
