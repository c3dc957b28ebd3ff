// The service connection and the live event store, by name.
export {
  APP_VERSION,
  UPDATE_FEED_BASE,
  inDesktopShell,
  appBaseUrl,
  apiBaseUrl,
  appLinkBase,
  requestBase,
} from './settings';
export { getSessionToken, setSessionToken, getDownloadKey, setDownloadKey, deviceId, onSessionEnd } from './session';
export {
  apiRequest,
  isUnreachable,
  RequestError,
  UnreachableError,
  eventSocketUrl,
  eventFileUrl,
  eventExportUrl,
  uploadEventFile,
} from './api';
export type { RequestOptions, UserAccount } from './api';
export { enablePushNotifications } from './push';
export { notifyChange, useStoreValue, useStoreVersion } from './signal';
export { toast, toastList } from './toasts';
export { GUEST_PARTY_MAX, TEXT_LIMITS, withinLimit } from './textLimits';
export type { ToastEntry, ToastKind } from './toasts';
export { openOfflineDb, saveOffline, loadOffline } from './offlineDb';
export { savedEventCopies } from './savedEvents';
export type { SavedEvent } from './savedEvents';
export { sendQueuedOps } from './queuedOpsSender';
export { EventStore } from './eventStore';
export { confirms } from './stateApply';
export type { ConnectionState, EventStoreView } from './eventStore';
export { openEventStore, closeEventStore, currentEventStore, activeEventStore } from './openStore';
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
} from './storeTypes';
