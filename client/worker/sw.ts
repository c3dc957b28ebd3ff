// The service worker, built as "/sw.js": keeps the page and its built files for
// offline use and shows push messages. It imports only its own folder, so the
// build emits it as one plain script.
import { answerRequest, dropOldCaches, installFiles } from './offlineCache';
import { clickAddress, notificationFor, showAddress } from './pushMessages';
import type { ClientsLike, NotificationTarget, ShownNotification } from './pushMessages';

// The worker events used here (the page's DOM types do not describe a worker's scope).
interface ExtendableEvent extends Event {
  waitUntil(work: Promise<unknown>): void;
}
interface FetchEvent extends ExtendableEvent {
  request: Request;
  respondWith(answer: Promise<Response>): void;
}
interface PushEvent extends ExtendableEvent {
  data: { text(): string } | null;
}
interface NotificationEvent extends ExtendableEvent {
  notification: { data: NotificationTarget | null; close(): void };
}
interface WorkerScope {
  caches: CacheStorage;
  location: Location;
  clients: ClientsLike & { claim(): Promise<void> };
  registration: { showNotification(title: string, options: ShownNotification['options']): Promise<void> };
  skipWaiting(): Promise<void>;
  fetch(request: Request): Promise<Response>;
  addEventListener(type: 'install' | 'activate', listener: (event: ExtendableEvent) => void): void;
  addEventListener(type: 'fetch', listener: (event: FetchEvent) => void): void;
  addEventListener(type: 'push', listener: (event: PushEvent) => void): void;
  addEventListener(type: 'notificationclick', listener: (event: NotificationEvent) => void): void;
}

const worker = self as unknown as WorkerScope;

worker.addEventListener('install', (event) => {
  event.waitUntil(installFiles(worker.caches).then(() => worker.skipWaiting()));
});

worker.addEventListener('activate', (event) => {
  event.waitUntil(dropOldCaches(worker.caches).then(() => worker.clients.claim()));
});

worker.addEventListener('fetch', (event) => {
  const env = { caches: worker.caches, fetch: (r: Request) => worker.fetch(r), origin: worker.location.origin };
  const answer = answerRequest(env, event.request);
  if (answer) event.respondWith(answer);
});

worker.addEventListener('push', (event) => {
  const { title, options } = notificationFor(event.data ? event.data.text() : null);
  event.waitUntil(worker.registration.showNotification(title, options));
});

worker.addEventListener('notificationclick', (event) => {
  event.notification.close();
  event.waitUntil(showAddress(worker.clients, clickAddress(event.notification.data)));
});
