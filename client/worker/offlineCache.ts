// How the worker answers the page's requests: built files from the cache, the
// rest from the network with the cache as the offline fallback.

/** The worker's one cache; a new version's worker drops every other name. */
export const CACHE_NAME = `quorvel-v${import.meta.env.QV_VERSION}`;

/** Every built script and style sheet, named by the build at the top of the worker. */
const BUILT_FILES: readonly string[] = (globalThis as { QV_BUILT_FILES?: string[] }).QV_BUILT_FILES ?? [];

/** Stored at install, so one visit is enough to start without a network and open any page. */
export const INSTALL_FILES = [
  '/',
  '/index.html',
  '/quorvel-mark.svg',
  '/hv-mark.svg',
  '/manifest.webmanifest',
  ...BUILT_FILES,
];

/** The part of the worker's global scope these handlers use. */
export interface CacheEnv {
  caches: CacheStorage;
  fetch: (request: Request) => Promise<Response>;
  origin: string;
}

export type FetchStrategy = 'pass' | 'cacheFirst' | 'networkFirst';

/** Service requests, writes and other origins are never answered or stored here. */
export function fetchStrategy(method: string, url: string, origin: string): FetchStrategy {
  const { origin: target, pathname } = new URL(url);
  if (method !== 'GET' || target !== origin || pathname.startsWith('/api/')) return 'pass';
  return pathname.startsWith('/assets/') ? 'cacheFirst' : 'networkFirst';
}

/**
 * Keeps a copy of a successful answer only: a failed fetch stored under a built
 * file's name would be served for that file until the next version.
 */
async function store(env: CacheEnv, request: Request, response: Response): Promise<void> {
  if (!response.ok) return;
  try {
    const cache = await env.caches.open(CACHE_NAME);
    await cache.put(request, response);
  } catch {
    // A full or unavailable cache only costs the offline copy.
  }
}

async function cacheFirst(env: CacheEnv, request: Request): Promise<Response> {
  const stored = await env.caches.match(request);
  if (stored) return stored;
  const response = await env.fetch(request);
  await store(env, request, response.clone());
  return response;
}

async function networkFirst(env: CacheEnv, request: Request): Promise<Response> {
  try {
    const response = await env.fetch(request);
    await store(env, request, response.clone());
    return response;
  } catch (failure) {
    const stored = (await env.caches.match(request)) ?? (await env.caches.match('/index.html'));
    if (stored) return stored;
    throw failure;
  }
}

/** The answer for a request, or null when the browser should handle it as if there were no worker. */
export function answerRequest(env: CacheEnv, request: Request): Promise<Response> | null {
  const strategy = fetchStrategy(request.method, request.url, env.origin);
  if (strategy === 'pass') return null;
  return strategy === 'cacheFirst' ? cacheFirst(env, request) : networkFirst(env, request);
}

export async function installFiles(caches: CacheStorage): Promise<void> {
  const cache = await caches.open(CACHE_NAME);
  await cache.addAll(INSTALL_FILES);
}

/** Drops the caches of older versions. */
export async function dropOldCaches(caches: CacheStorage): Promise<void> {
  const names = await caches.keys();
  await Promise.all(names.filter((name) => name !== CACHE_NAME).map((name) => caches.delete(name)));
}
