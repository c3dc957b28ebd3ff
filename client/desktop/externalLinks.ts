import { inDesktopShell } from '../service';

const EXTERNAL_LINK = /^(https?:|mailto:|tel:)/i;

let binding: Promise<typeof import('./openUrlBinding')> | undefined;

/** Opens an address outside the client. Fire and forget: failures stay silent. */
export function openExternalUrl(url: string): void {
  if (!inDesktopShell) {
    window.open(url, '_blank', 'noopener');
    return;
  }
  binding ??= import('./openUrlBinding');
  // A failed load, or a refused or failed open, simply does not open anything.
  binding.then((module) => module.openUrl(url)).catch(() => undefined);
}

/**
 * Inside the desktop shell, hands every web, mail and telephone link to the
 * system's handler before the page or the shell's own click script sees it.
 */
export function installExternalLinkHandler(): void {
  if (!inDesktopShell) return;
  document.addEventListener(
    'click',
    (event) => {
      const target = event.target as { closest?: (selector: string) => Element | null } | null;
      if (!target || typeof target.closest !== 'function') return;
      const anchor = target.closest('a[href]') as HTMLAnchorElement | null;
      if (!anchor) return;
      if (!EXTERNAL_LINK.test(anchor.getAttribute('href') ?? '')) return;
      event.preventDefault();
      openExternalUrl(anchor.href);
    },
    true,
  );
}
