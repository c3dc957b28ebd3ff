// The offline database: one copy of each event this device has opened.

const DB_NAME = 'quorvel';
const DB_VERSION = 1;
const STORE = 'events';

export function openOfflineDb(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DB_NAME, DB_VERSION);
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

/** Puts the value without waiting; a failed save leaves the previous copy in place. */
export function saveOffline(key: string, value: unknown): void {
  openOfflineDb()
    .then((db) => {
      try {
        const tx = db.transaction(STORE, 'readwrite');
        tx.oncomplete = tx.onerror = tx.onabort = () => db.close();
        tx.objectStore(STORE).put(value, key);
      } catch {
        db.close();
      }
    })
    .catch(() => undefined);
}

/** The stored value, undefined when there is none, null when the database fails. Never fails. */
export async function loadOffline<T = unknown>(key: string): Promise<T | undefined | null> {
  try {
    const db = await openOfflineDb();
    try {
      return await new Promise<T | undefined>((resolve, reject) => {
        const request = db.transaction(STORE, 'readonly').objectStore(STORE).get(key);
        request.onsuccess = () => resolve(request.result as T | undefined);
        request.onerror = () => reject(request.error);
      });
    } finally {
      db.close();
    }
  } catch {
    return null;
  }
}

/** Every stored entry whose key begins with the prefix, in key order; null when the database fails. Never fails. */
export async function loadAllOffline<T = unknown>(prefix: string): Promise<{ key: string; value: T }[] | null> {
  try {
    const db = await openOfflineDb();
    try {
      return await new Promise<{ key: string; value: T }[]>((resolve, reject) => {
        const entries: { key: string; value: T }[] = [];
        const range = IDBKeyRange.bound(prefix, `${prefix}\uffff`);
        const request = db.transaction(STORE, 'readonly').objectStore(STORE).openCursor(range);
        request.onsuccess = () => {
          const cursor = request.result;
          if (!cursor) return resolve(entries);
          entries.push({ key: String(cursor.key), value: cursor.value as T });
          cursor.continue();
        };
        request.onerror = () => reject(request.error);
      });
    } finally {
      db.close();
    }
  } catch {
    return null;
  }
}
