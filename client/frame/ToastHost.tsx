// Draws the toasts as a polite live region; a click follows a toast's link.
import { toastList, useStoreValue } from '../service';
import { eventHref, goTo } from './nav';

const shownToasts = () => toastList.map((t) => t.id).join(' ');

export function ToastHost() {
  // Draws when a toast comes or goes, not at every change signal.
  useStoreValue(shownToasts);
  return (
    <div class="toasts" role="status" aria-live="polite">
      {toastList.map((t) => (
        // A click anywhere on the toast follows its link; the text is the link itself for the keyboard.
        <div key={t.id} class={`toast ${t.kind}`} onClick={() => t.link && goTo(t.link.replace(/^#\//, ''))}>
          {t.link ? <a href={eventHref(t.link)}>{t.text}</a> : t.text}
        </div>
      ))}
    </div>
  );
}
