// Draws the toasts as a polite live region; a click follows a toast's link.
import { toastList, useStoreVersion } from '../service';
import { goTo } from './nav';

export function ToastHost() {
  useStoreVersion();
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
