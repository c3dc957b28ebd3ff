// Draws the toasts as a polite live region; a click follows a toast's link.
import { toastList, useStoreValue } from '../service';
import { goTo } from './nav';

const shownToasts = () => toastList.map((t) => t.id).join(' ');

export function ToastHost() {
  // Draws when a toast comes or goes, not at every change signal.
  useStoreValue(shownToasts);
  return (
    <div class="toasts" role="status" aria-live="polite">
      {toastList.map((t) => (
        <div key={t.id} class={`toast ${t.kind}`} onClick={() => t.link && goTo(t.link.replace(/^#\//, ''))}>
          {t.text}
        </div>
      ))}
    </div>
  );
}
