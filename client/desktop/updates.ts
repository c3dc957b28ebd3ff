// The update-check module: loaded on first use, only inside the desktop shell.
// It holds the program's one checker.
import { APP_VERSION, UPDATE_FEED_BASE } from '../service';
import { openExternalUrl } from './externalLinks';
import { createUpdateChecker, isHttpsUrl, updatePlatform } from './updateChecker';
import { mountUpdateCard } from './updateNotice';

export const appUpdateChecker = createUpdateChecker({
  product: 'quorvel',
  app: 'Quorvel',
  version: APP_VERSION,
  platform: updatePlatform,
  // No feed configured in this build: no checks, no card.
  enabled: UPDATE_FEED_BASE !== '',
  // The feed names the address; whatever it says, only https leaves the program.
  openUrl: (url) => {
    if (!isHttpsUrl(url)) return false;
    openExternalUrl(url);
    return true;
  },
});

export function startUpdates(): void {
  appUpdateChecker.start();
}

export function mountUpdates(container: HTMLElement): () => void {
  return mountUpdateCard(container, appUpdateChecker);
}
