// Presenting a notification that has just arrived: a toast while the window is in front, else a system notification.
import { effectivePolicy, shouldPush, type EffectiveNotificationPrefs, type EventState } from '../model';
import { inDesktopShell } from './settings';
import { toast } from './toasts';
import type { NotificationRecord } from './storeTypes';

function windowInFront(): boolean {
  return typeof document !== 'undefined' && document.visibilityState === 'visible' && document.hasFocus();
}

function systemNotificationsAllowed(): boolean {
  // The desktop shell never has a service worker, so it shows no system notifications.
  return (
    !inDesktopShell &&
    typeof Notification !== 'undefined' &&
    Notification.permission === 'granted' &&
    typeof navigator !== 'undefined' &&
    'serviceWorker' in navigator
  );
}

export function alertNotification(
  n: NotificationRecord,
  prefs: EffectiveNotificationPrefs,
  state: EventState | null,
  eventId: string,
): void {
  if (!shouldPush(prefs, n, effectivePolicy(state?.meta?.policy).criticalBypassQuiet)) return;
  if (windowInFront()) {
    toast(`${n.title ?? ''}: ${n.body ?? ''}`, n.prio === 'critical' ? 'bad' : 'info', n.link);
  } else if (systemNotificationsAllowed()) {
    navigator.serviceWorker.ready
      .then((worker) =>
        worker.showNotification(n.title ?? '', {
          body: `${n.ctx ?? ''}\n${n.body ?? ''}`,
          icon: '/icon-192.png',
          tag: n.id,
          data: { link: n.link, eid: eventId },
          requireInteraction: n.prio === 'critical',
        }),
      )
      .catch(() => undefined);
  }
}
