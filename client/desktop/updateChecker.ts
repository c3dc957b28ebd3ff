// The daily look for a newer version on the maker's update feed: the feed's
// two answer forms, when a check is due, and the checker that shows the result
// as a status text and, for a newer version, the notice bar.
import { UPDATE_FEED_BASE } from '../service';
import { showUpdateNotice } from './updateNotice';

export interface UpdateInfo {
  version: string;
  date: string | null;
  notes: string;
  url: string | null;
  required: boolean;
  minVersion: string | null;
  requiredNote: string;
}

export interface FeedQuery {
  product: string;
  version: string;
  platform: string;
  /** The feed service's address, without a trailing "/"; the build's setting by default. */
  base?: string;
}

const DAY_MS = 86_400_000;
const HOUR_MS = 3_600_000;

/** Negative when a is older than b, zero when equal, positive when newer; missing or odd parts count as 0. */
export function compareVersions(a: string, b: string): number {
  const pa = String(a).split('.');
  const pb = String(b).split('.');
  const part = (parts: string[], i: number) => {
    const n = Number(parts[i]);
    return Number.isFinite(n) ? n : 0;
  };
  for (let i = 0; i < Math.max(pa.length, pb.length); i++) {
    const d = part(pa, i) - part(pb, i);
    if (d !== 0) return d;
  }
  return 0;
}

/** Only web addresses that cannot be read or changed on the way are handed on. */
export function isHttpsUrl(url: unknown): url is string {
  return typeof url === 'string' && /^https:\/\//i.test(url);
}

/** Both feed requests failed: nothing is known about newer versions. */
export class FeedUnavailableError extends Error {
  constructor() {
    super('update feed unavailable');
  }
}

type FeedAnswer = Record<string, unknown>;

async function getJson(url: string): Promise<{ status: number; body?: FeedAnswer }> {
  const answer = await fetch(url, { cache: 'no-store' });
  if (answer.status === 204 || !answer.ok) return { status: answer.status };
  const body: unknown = await answer.json();
  if (!body || typeof body !== 'object') throw new Error('unreadable feed answer');
  return { status: answer.status, body: body as FeedAnswer };
}

const text = (v: unknown): string | null => (typeof v === 'string' && v !== '' ? v : null);

function newer(body: FeedAnswer, current: string): string | null {
  const version = text(body.version);
  return version && compareVersions(version, current) > 0 ? version : null;
}

function fromPrimary(body: FeedAnswer, version: string): UpdateInfo {
  const pubDate = typeof body.pub_date === 'string' ? body.pub_date.slice(0, 10) : '';
  return {
    version,
    date: pubDate || null,
    notes: text(body.notes) ?? '',
    url: text(body.url) ?? text(body.page),
    required: !!body.required,
    minVersion: text(body.min_version),
    requiredNote: text(body.required_note) ?? '',
  };
}

function fromLatestFile(body: FeedAnswer, version: string, query: FeedQuery): UpdateInfo {
  const files = body.files && typeof body.files === 'object' ? (body.files as Record<string, unknown>) : {};
  const minVersion = text(body.min_version);
  return {
    version,
    date: (body.date as string | null | undefined) ?? null,
    notes: text(body.notes) ?? '',
    url: text(files[query.platform]) ?? text(body.page),
    required: !!body.required && minVersion !== null && compareVersions(query.version, minVersion) < 0,
    minVersion,
    requiredNote: '',
  };
}

/**
 * Asks the feed, then its latest.json when the feed gives no usable answer. Null: nothing newer.
 * Throws FeedUnavailableError when neither request got an answer, so a dead feed is never
 * reported as "the newest version".
 */
export async function fetchUpdateInfo(query: FeedQuery): Promise<UpdateInfo | null> {
  const { product, version, platform, base = UPDATE_FEED_BASE } = query;
  const params = new URLSearchParams({ current: version, target: platform });
  try {
    const primary = await getJson(`${base}/${product}/update?${params}`);
    if (primary.status === 204) return null;
    if (primary.body) {
      const found = newer(primary.body, version);
      return found ? fromPrimary(primary.body, found) : null;
    }
  } catch {
    // on to the fallback
  }
  let fallback: { status: number; body?: FeedAnswer };
  try {
    fallback = await getJson(`${base}/${product}/latest.json`);
  } catch {
    throw new FeedUnavailableError();
  }
  if (!fallback.body) throw new FeedUnavailableError();
  const found = newer(fallback.body, version);
  return found ? fromLatestFile(fallback.body, found, query) : null;
}

export function isUpdateCheckDue(last: unknown, now: number): boolean {
  const at = Number(last);
  if (!(at > 0)) return true;
  return now - at >= DAY_MS || at - now > DAY_MS;
}

export function updateCheckStorageKey(product: string): string {
  return `hv.updatecheck.${product}`;
}

export function updateNoticeText(info: UpdateInfo, { app }: { app: string }) {
  const required =
    info.required &&
    (info.requiredNote || `This update is required: install ${app} ${info.version} to keep using ${app}.`);
  return {
    title: `${app} ${info.version} is available`,
    body: info.notes.trim(),
    note: required || '',
  };
}

interface Bridge {
  call?: (command: string, args?: unknown) => Promise<unknown>;
}

/** Hands an https address to the shell's open-URL command, else to a new browsing context. */
export async function openDownloadLink(url: string): Promise<boolean> {
  if (!isHttpsUrl(url)) return false;
  const bridge = (globalThis as unknown as { __QUORVEL_BRIDGE__?: Bridge }).__QUORVEL_BRIDGE__;
  if (typeof bridge?.call === 'function') {
    try {
      await bridge.call('url|open', { url });
      return true;
    } catch {
      // fall through to a new window
    }
  }
  try {
    window.open(url, '_blank', 'noopener');
    return true;
  } catch {
    return false;
  }
}

export function detectUpdatePlatform(userAgent: string): 'android' | 'macos' | 'linux' | 'windows' {
  const ua = userAgent.toLowerCase();
  if (ua.includes('android')) return 'android';
  if (ua.includes('mac os x') || ua.includes('iphone') || ua.includes('ipad')) return 'macos';
  if (ua.includes('linux')) return 'linux';
  return 'windows';
}

export const updatePlatform = detectUpdatePlatform(typeof navigator === 'undefined' ? '' : navigator.userAgent);

interface Storage {
  get(key: string): string | null;
  set(key: string, value: string): void;
}

const webStorage: Storage = {
  get(key) {
    try {
      return localStorage.getItem(key);
    } catch {
      return null;
    }
  },
  set(key, value) {
    try {
      localStorage.setItem(key, value);
    } catch {
      // a failed write only means the next start checks again
    }
  },
};

export interface UpdateCheckerOptions {
  product: string;
  app: string;
  version: string;
  platform: string;
  openUrl?: (url: string) => Promise<boolean> | boolean;
  enabled?: boolean;
  delay?: number;
  check?: (query: Omit<FeedQuery, 'base'>) => Promise<UpdateInfo | null>;
  storage?: Storage;
  now?: () => number;
  document?: Document;
}

export type StatusListener = (status: string, latest: UpdateInfo | null) => void;

export interface UpdateChecker {
  start(): void;
  stop(): void;
  check(interactive?: boolean): Promise<UpdateInfo | null>;
  status(): string;
  latest(): UpdateInfo | null;
  readonly enabled: boolean;
  onStatus(listener: StatusListener): () => void;
  hide(): void;
  /** Opens a download address: https only, whatever `openUrl` would do. */
  open(url: string): Promise<boolean>;
}

export function createUpdateChecker(options: UpdateCheckerOptions): UpdateChecker {
  const { product, app, version, platform } = options;
  const enabled = options.enabled ?? true;
  const delay = options.delay ?? 8_000;
  const storage = options.storage ?? webStorage;
  const now = options.now ?? Date.now;
  const doc = options.document ?? document;
  const ask = options.check ?? fetchUpdateInfo;
  const openUrl = options.openUrl ?? openDownloadLink;
  const storageKey = updateCheckStorageKey(product);

  let status = enabled ? `${app} ${version}. Updates are checked once a day.` : '';
  let latest: UpdateInfo | null = null;
  let firstTick: ReturnType<typeof setTimeout> | undefined;
  let hourly: ReturnType<typeof setInterval> | undefined;
  let inFlight: Promise<UpdateInfo | null> | undefined;
  let hideBar: (() => void) | undefined;
  const listeners = new Set<StatusListener>();

  const setStatus = (next: string) => {
    status = next;
    for (const listener of listeners) {
      try {
        listener(status, latest);
      } catch {
        // one listener's failure stays its own
      }
    }
  };

  const open = async (url: string) => {
    if (!isHttpsUrl(url)) return false;
    try {
      return await openUrl(url);
    } catch {
      return false;
    }
  };

  const hide = () => {
    hideBar?.();
    hideBar = undefined;
  };

  const run = async (interactive: boolean): Promise<UpdateInfo | null> => {
    storage.set(storageKey, String(now()));
    if (interactive) setStatus('Checking for updates\u2026');
    let found: UpdateInfo | null;
    try {
      if (typeof navigator !== 'undefined' && navigator.onLine === false) throw new FeedUnavailableError();
      found = await ask({ product, version, platform });
    } catch {
      latest = null;
      setStatus(`Could not check for updates (offline?). ${app} checks again later.`);
      return null;
    }
    latest = found;
    if (!found) {
      setStatus(`${app} ${version} is the newest version.`);
      return null;
    }
    setStatus(`${app} ${found.version} is available.`);
    hide();
    hideBar = showUpdateNotice(doc, updateNoticeText(found, { app }), found, open);
    return found;
  };

  const check = (interactive = false): Promise<UpdateInfo | null> => {
    if (!enabled) return Promise.resolve(null);
    inFlight ??= run(interactive).finally(() => {
      inFlight = undefined;
    });
    return inFlight;
  };

  const tick = () => {
    if (isUpdateCheckDue(storage.get(storageKey), now())) void check(false);
  };

  return {
    start() {
      if (!enabled || firstTick !== undefined || hourly !== undefined) return;
      firstTick = setTimeout(tick, delay);
      hourly = setInterval(tick, HOUR_MS);
    },
    stop() {
      clearTimeout(firstTick);
      clearInterval(hourly);
      firstTick = hourly = undefined;
      hide();
    },
    check,
    status: () => status,
    latest: () => latest,
    enabled,
    onStatus(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    hide,
    open,
  };
}
