// The date-and-time field works in the device's time zone, whatever the event's zone.

const two = (n: number) => String(n).padStart(2, '0');

export function toDateTimeInputValue(when: number | null | undefined): string {
  if (!when) return '';
  const d = new Date(when);
  return `${String(d.getFullYear()).padStart(4, '0')}-${two(d.getMonth() + 1)}-${two(d.getDate())}T${two(d.getHours())}:${two(d.getMinutes())}`;
}

export function fromDateTimeInputValue(text: string): number | undefined {
  const m = /^(\d{4,})-(\d{2})-(\d{2})T(\d{2}):(\d{2})/.exec(text);
  if (!m) return undefined;
  const [, y, mo, d, h, mi] = m.map(Number);
  const date = new Date(0);
  date.setFullYear(y, mo - 1, d);
  date.setHours(h, mi, 0, 0);
  const when = date.getTime();
  return Number.isNaN(when) ? undefined : when;
}

export function DateTimeField(props: {
  label: string;
  value?: number | null;
  onChange: (when: number | undefined) => void;
}) {
  return (
    <label class="f">
      {props.label}
      <input
        class="in"
        type="datetime-local"
        value={toDateTimeInputValue(props.value)}
        onChange={(e) => props.onChange(fromDateTimeInputValue((e.currentTarget as HTMLInputElement).value))}
      />
    </label>
  );
}
