// A button-styled file chooser that hands over the one file chosen.
import type { ComponentChildren } from 'preact';

export function FileChooser(props: {
  onFile: (file: File) => void;
  accept?: string;
  capture?: string;
  small?: boolean;
  children: ComponentChildren;
}) {
  return (
    <label class={props.small ? 'btn sm' : 'btn'} style={{ cursor: 'pointer' }}>
      {props.children}
      <input
        type="file"
        class="sr"
        accept={props.accept}
        capture={props.capture as never}
        onChange={(e) => {
          const input = e.currentTarget as HTMLInputElement;
          const file = input.files?.[0];
          input.value = '';
          if (file) props.onFile(file);
        }}
      />
    </label>
  );
}
