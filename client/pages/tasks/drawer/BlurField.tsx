// A text field edited in place: it keeps what is typed across re-renders and
// hands the text over when it loses the focus. A new stored value refreshes it.
// After handing over it shows the stored value again, also when the save stored
// the value already there (an emptied estimate saved as the 60 it held).
import type { CSSProperties } from 'preact';
import { TEXT_LIMITS } from '../../../service';

interface Props {
  value: string;
  onCommit: (text: string) => void;
  multiline?: boolean;
  type?: 'text' | 'number';
  min?: number;
  step?: number;
  placeholder?: string;
  'aria-label'?: string;
  style?: CSSProperties;
}

export function BlurField({ value, onCommit, multiline, type = 'text', ...rest }: Props) {
  const commit = (e: { currentTarget: HTMLInputElement | HTMLTextAreaElement }) => {
    const field = e.currentTarget;
    onCommit(field.value);
    field.value = value;
  };
  // Every text edited here is one of a task's; a number needs no limit.
  const maxLength = multiline || type === 'text' ? TEXT_LIMITS.recordText : undefined;
  if (multiline)
    return <textarea key={value} class="in" defaultValue={value} maxLength={maxLength} onBlur={commit} {...rest} />;
  return (
    <input
      key={value}
      class="in"
      type={type as 'text'}
      defaultValue={value}
      maxLength={maxLength}
      onBlur={commit}
      {...rest}
    />
  );
}
