import { describe, expect, it, vi } from 'vitest';
import { answerRequest, CACHE_NAME, dropOldCaches, fetchStrategy } from './offlineCache';
import type { CacheEnv } from './offlineCache';
import { VERSION } from '../testing/version';

const ORIGIN = 'http://127.0.0.1:8787';

/** Caches keyed by absolute URL, enough of the CacheStorage interface for the worker. */
class FakeCaches {
  stores = new Map<string, Map<string, Response>>();
  async open(name: string) {
    let store = this.stores.get(name);
    if (!store) this.stores.set(name, (store = new Map()));
    return {
      put: async (request: Request | string, response: Response) => {
        store!.set(new Request(request, {}).url, response);
      },
    };
  }
  async match(request: Request | string) {
    const url = typeof request === 'string' ? new URL(request, ORIGIN).href : request.url;
    for (const store of this.stores.values()) {
      const found = store.get(url);
      if (found) return found.clone();
    }
    return undefined;
  }
  async keys() {
    return [...this.stores.keys()];
  }
  async delete(name: string) {
    return this.stores.delete(name);
  }
  stored(): string[] {
    return [...this.stores.values()].flatMap((store) => [...store.keys()].map((url) => url.replace(ORIGIN, '')));
  }
}

/** A worker scope whose network answers from `answers` (a thrown error for a path missing there). */
function scope(answers: Record<string, () => Response>) {
  const caches = new FakeCaches();
  const fetch = vi.fn(async (request: Request) => {
    const answer = answers[new URL(request.url).pathname];
    if (!answer) throw new TypeError('Failed to fetch');
    return answer();
  });
  const env: CacheEnv = { caches: caches as unknown as CacheStorage, fetch, origin: ORIGIN };
  const get = async (path: string) => {
    const answer = answerRequest(env, new Request(ORIGIN + path));
    if (!answer) throw new Error(`${path} was left to the browser`);
    const response = await answer;
    return `${response.status} ${await response.text()}`;
  };
  return { caches, fetch, env, get };
}

const ok = (text: string) => () => new Response(text, { status: 200 });
const failed = () => new Response('oops', { status: 500 });

describe('which requests the worker answers', () => {
  it.each([
    ['GET', `${ORIGIN}/`, 'networkFirst'],
    ['GET', `${ORIGIN}/index.html`, 'networkFirst'],
    ['GET', `${ORIGIN}/manifest.webmanifest`, 'networkFirst'],
    ['GET', `${ORIGIN}/assets/index-abc.js`, 'cacheFirst'],
    ['GET', `${ORIGIN}/api/me`, 'pass'],
    ['GET', `${ORIGIN}/api/events/ev1/export?token=k`, 'pass'],
    ['POST', `${ORIGIN}/assets/index-abc.js`, 'pass'],
    ['GET', 'https://fonts.example.com/assets/font.woff2', 'pass'],
  ])('%s %s: %s', (method, url, strategy) => {
    expect(fetchStrategy(method, url, ORIGIN)).toBe(strategy);
  });

  it('leaves service requests alone online and offline, and never stores them', async () => {
    const { env, caches, fetch } = scope({ '/api/me': ok('{}') });
    expect(answerRequest(env, new Request(`${ORIGIN}/api/me`))).toBeNull();
    expect(answerRequest(env, new Request(`${ORIGIN}/api/overview`))).toBeNull();
    expect(fetch).not.toHaveBeenCalled();
    expect(caches.stored()).toEqual([]);
  });
});

describe('built files: cache first, only successful answers kept', () => {
  it('does not pin a failed fetch: the next request tries the network again', async () => {
    let answer = failed;
    const { get, caches, fetch } = scope({ '/assets/app-1.js': () => answer() });
    expect(await get('/assets/app-1.js')).toBe('500 oops');
    expect(caches.stored()).toEqual([]);

    answer = ok('code');
    expect(await get('/assets/app-1.js')).toBe('200 code');
    expect(await get('/assets/app-1.js')).toBe('200 code');
    expect(fetch).toHaveBeenCalledTimes(2);
    expect(caches.stored()).toEqual(['/assets/app-1.js']);
  });

  it('answers a stored file without a network, and fails as without a worker for one never fetched', async () => {
    const { get, env } = scope({ '/assets/app-1.js': ok('code') });
    await get('/assets/app-1.js');
    env.fetch = () => Promise.reject(new TypeError('offline'));
    expect(await get('/assets/app-1.js')).toBe('200 code');
    await expect(get('/assets/other-2.js')).rejects.toThrow('offline');
  });
});

describe('other paths: network first, the stored copy when offline', () => {
  it('answers the stored request, else the stored page, else fails', async () => {
    const { get, env, caches } = scope({ '/': ok('root'), '/index.html': ok('page'), '/icon-192.png': failed });
    await get('/');
    await get('/index.html');
    expect(await get('/icon-192.png')).toBe('500 oops');
    expect(caches.stored()).toEqual(['/', '/index.html']);

    env.fetch = () => Promise.reject(new TypeError('offline'));
    expect(await get('/')).toBe('200 root');
    expect(await get('/some/page')).toBe('200 page');

    caches.stores.clear();
    await expect(get('/')).rejects.toThrow('offline');
  });

  it('keeps the good copy when the network answers an error', async () => {
    let answer = ok('v1');
    const { get, env } = scope({ '/': () => answer() });
    await get('/');
    answer = failed;
    expect(await get('/')).toBe('500 oops');
    env.fetch = () => Promise.reject(new TypeError('offline'));
    expect(await get('/')).toBe('200 v1');
  });

  it('still answers when the cache refuses to store', async () => {
    const { get, caches } = scope({ '/': ok('root') });
    caches.open = () => Promise.reject(new DOMException('full', 'QuotaExceededError'));
    expect(await get('/')).toBe('200 root');
  });
});

describe('versions', () => {
  it("names the cache by the client's version and drops every other cache at activation", async () => {
    expect(CACHE_NAME).toBe(`quorvel-v${VERSION}`);
    const caches = new FakeCaches();
    for (const name of ['quorvel-v0.1.0', CACHE_NAME, 'something-else']) await caches.open(name);
    await dropOldCaches(caches as unknown as CacheStorage);
    expect(await caches.keys()).toEqual([CACHE_NAME]);
  });
});
