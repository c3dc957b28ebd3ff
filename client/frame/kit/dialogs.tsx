// The two dialog frames. Each listens for Escape on the whole document while
// shown, so one key press closes every frame open at that moment; closing is
// always the caller's decision.
import type { ComponentChildren } from 'preact';
import { useEffect, useRef } from 'preact/hooks';

export function useEscape(onClose: () => void): void {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') onClose();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [onClose]);
}

/** Moves focus into a freshly opened frame (its first field, else its first control), and back where it was when it goes. */
function useFocusOnOpen(target: { current: HTMLElement | null }): void {
  useEffect(() => {
    const before = document.activeElement as HTMLElement | null;
    const box = target.current;
    const field = box?.querySelector<HTMLElement>('input:not([type="hidden"]), select, textarea');
    const control = box?.querySelector<HTMLElement>('button, [href]');
    (field ?? control ?? box)?.focus();
    return () => {
      if (before && before.isConnected && typeof before.focus === 'function') before.focus();
    };
  }, []);
}

// A double click that opens a frame (Create, then the new task's drawer) can land its second
// press on the backdrop: only a first press closes.
function closeOnBackdrop(onClose: () => void) {
  return (e: MouseEvent) => {
    if (e.target === e.currentTarget && e.detail < 2) onClose();
  };
}

export function Modal(props: { title: string; onClose: () => void; wide?: boolean; children?: ComponentChildren }) {
  const box = useRef<HTMLDivElement>(null);
  useEscape(props.onClose);
  useFocusOnOpen(box);
  return (
    <div class="modal-back" onMouseDown={closeOnBackdrop(props.onClose)}>
      <div
        ref={box}
        class="modal"
        role="dialog"
        aria-modal="true"
        aria-label={props.title}
        tabIndex={-1}
        style={props.wide ? { width: 'min(820px,100%)' } : undefined}
      >
        <div class="modal-head">
          <h2 class="grow">{props.title}</h2>
          <button type="button" class="btn ghost sm" aria-label="Close" onClick={props.onClose}>
            ✕
          </button>
        </div>
        {props.children}
      </div>
    </div>
  );
}

// The typings allow no dialog role on an aside; the drawer is one all the same.
const DIALOG_ROLE = { role: 'dialog' } as object;

export function Drawer(props: { onClose: () => void; label: string; children?: ComponentChildren }) {
  const panel = useRef<HTMLElement>(null);
  useEscape(props.onClose);
  useFocusOnOpen(panel);
  return (
    <div class="back" onMouseDown={closeOnBackdrop(props.onClose)}>
      <aside ref={panel} class="drawer" {...DIALOG_ROLE} aria-modal="true" aria-label={props.label} tabIndex={-1}>
        {props.children}
      </aside>
    </div>
  );
}

export function EmptyState(props: { children?: ComponentChildren }) {
  return <div class="empty">{props.children}</div>;
}
