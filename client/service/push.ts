// Push subscription for background alerts (browser only: the desktop shell has no service worker).
import { apiRequest } from './api';
import { inDesktopShell } from './settings';

const UNSUPPORTED = 'This device does not support push notifications.';
const BLOCKED = 'Notifications are blocked for Quorvel in this browser.';
const NO_KEY = "In-app and on-screen alerts are on. Push to a closed app needs the server's push key (not set yet).";
const NO_ANSWER = 'Push could not be set up on this device: the browser did not answer. Please try again.';

/** The worker and the browser's push service may never answer; past this the set-up gives up. */
const SETUP_LIMIT_MS = 15_000;

/** base64url text to bytes (the Web Push application server key). */
export function decodePushKey(key: string): Uint8Array<ArrayBuffer> {
  const padded = key
    .padEnd(Math.ceil(key.length / 4) * 4, '=')
    .replace(/-/g, '+')
    .replace(/_/g, '/');
  const text = atob(padded);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

/** Completes with "ok" or with a text for the user. */
export async function enablePushNotifications(): Promise<string> {
  // Inside the shell no worker is ever registered, so waiting for one would never end.
  if (
    inDesktopShell ||
    typeof navigator === 'undefined' ||
    !('serviceWorker' in navigator) ||
    typeof PushManager === 'undefined'
  ) {
    return UNSUPPORTED;
  }
  if ((await Notification.requestPermission()) !== 'granted') return BLOCKED;
  const { key } = await apiRequest<{ key?: string }>('/api/push/key');
  const sub = await withinSetupLimit(subscription(key ?? ''));
  if (sub === 'no answer') return NO_ANSWER;
  if (!sub) return NO_KEY;
  await apiRequest('/api/push', { body: { sub: sub.toJSON() } });
  return 'ok';
}

/** This device's push subscription, made when there is none yet; none without the service's key. */
async function subscription(key: string): Promise<PushSubscription | null> {
  const worker = await navigator.serviceWorker.ready;
  if (!key) return null;
  return (
    (await worker.pushManager.getSubscription()) ??
    (await worker.pushManager.subscribe({ userVisibleOnly: true, applicationServerKey: decodePushKey(key) }))
  );
}

function withinSetupLimit<T>(work: Promise<T>): Promise<T | 'no answer'> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<'no answer'>((resolve) => {
    timer = setTimeout(() => resolve('no answer'), SETUP_LIMIT_MS);
  });
  return Promise.race([work, limit]).finally(() => clearTimeout(timer));
}
