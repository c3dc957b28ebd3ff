// The session token and the device id, kept in local storage.

const TOKEN_KEY = 'qv.token';
const DOWNLOAD_KEY = 'qv.dl';
const DEVICE_KEY = 'qv.dev';

export function getSessionToken(): string {
  return localStorage.getItem(TOKEN_KEY) ?? '';
}

/** Ending the session (an empty token) also forgets its download key. */
export function setSessionToken(token?: string | null): void {
  if (token) localStorage.setItem(TOKEN_KEY, token);
  else {
    localStorage.removeItem(TOKEN_KEY);
    localStorage.removeItem(DOWNLOAD_KEY);
  }
}

/** The session's second secret: it opens files and exports only, so links that leave the app carry it. */
export function getDownloadKey(): string {
  return localStorage.getItem(DOWNLOAD_KEY) ?? '';
}

export function setDownloadKey(key?: string | null): void {
  if (key) localStorage.setItem(DOWNLOAD_KEY, key);
  else localStorage.removeItem(DOWNLOAD_KEY);
}

const endListeners = new Set<() => void>();

/** The service refused the session: the token goes, and the root view (listening here) leads to sign-in. */
export function endSession(): void {
  setSessionToken('');
  for (const listener of [...endListeners]) listener();
}

/** Subscribes to the end of the session; answers the unsubscribe. */
export function onSessionEnd(listener: () => void): () => void {
  endListeners.add(listener);
  return () => endListeners.delete(listener);
}

/** Up to 8 lower-case base-36 characters, made once and kept for good. */
export function deviceId(): string {
  let id = localStorage.getItem(DEVICE_KEY);
  if (!id) {
    id = Math.random().toString(36).slice(2, 10);
    localStorage.setItem(DEVICE_KEY, id);
  }
  return id;
}
