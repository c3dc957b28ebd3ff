// Start-up, run once when the main script loads.
import { render } from 'preact';
import { inDesktopShell } from '../service';
import { installExternalLinkHandler } from '../desktop';
import { AppRoot } from './AppRoot';

// The update check is its own module, loaded only inside the desktop shell.
const updateModule = import.meta.glob<{ startUpdates?: () => void }>('../desktop/updates.ts');

function flagged(key: string): boolean {
  return !!localStorage.getItem(key);
}

export function applyDisplayOptions(): void {
  if (flagged('qv.big')) document.body.classList.add('big');
  const moreContrast = typeof matchMedia === 'function' && matchMedia('(prefers-contrast: more)').matches;
  if (flagged('qv.hc') || moreContrast) document.body.classList.add('hc');
}

/** The worker in a browser, the update check inside the desktop shell. */
export function startBackgroundWork(): void {
  if (inDesktopShell) {
    const load = Object.values(updateModule)[0];
    load?.().then(
      (m) => m.startUpdates?.(),
      () => undefined,
    );
  } else if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('/sw.js').catch(() => undefined);
  }
}

export function appStartup(): void {
  installExternalLinkHandler();
  applyDisplayOptions();
  startBackgroundWork();
  render(<AppRoot />, document.getElementById('root')!);
}
