// Transient messages drawn by the toast host.
import { newId } from '../model';
import { notifyChange } from './signal';

export type ToastKind = 'info' | 'ok' | 'bad';

export interface ToastEntry {
  id: string;
  text: string;
  kind: ToastKind;
  /** An event-relative link that a click on the toast follows. */
  link?: string;
}

/** The toasts now shown, oldest first. */
export const toastList: ToastEntry[] = [];

const BAD_TOAST_MS = 7000;
const TOAST_MS = 4000;

export function toast(text: string, kind: ToastKind = 'info', link?: string): void {
  const entry: ToastEntry = { id: newId(), text, kind, ...(link ? { link } : {}) };
  toastList.push(entry);
  notifyChange();
  setTimeout(
    () => {
      const at = toastList.indexOf(entry);
      if (at < 0) return;
      toastList.splice(at, 1);
      notifyChange();
    },
    kind === 'bad' ? BAD_TOAST_MS : TOAST_MS,
  );
}
