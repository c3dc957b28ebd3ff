// The service connection and the live event store, by name.
export { APP_VERSION, inDesktopShell, appBaseUrl, apiBaseUrl, appLinkBase } from './settings';
export { getSessionToken, setSessionToken, deviceId } from './session';
export { apiRequest, eventSocketUrl, eventFileUrl, uploadEventFile } from './api';
export type { RequestOptions } from './api';
export { enablePushNotifications } from './push';
export { notifyChange, useStoreValue, useStoreVersion } from './signal';
export { toast, toastList } from './toasts';
export type { ToastEntry, ToastKind } from './toasts';
export { openOfflineDb, saveOffline, loadOffline } from './offline-db';
export { EventStore } from './event-store';
export type { ConnectionState } from './event-store';
export { openEventStore, closeEventStore, currentEventStore, activeEventStore } from './open-store';
export type {
  Op,
  OpInput,
  OpResult,
  EditConflict,
  EventSocketMessage,
  StateChange,
  FeedEntry,
  NotificationRecord,
  TypingEntry,
  OfflineEventCopy,
} from './store-types';
