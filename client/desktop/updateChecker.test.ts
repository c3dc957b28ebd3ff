// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  compareVersions,
  createUpdateChecker,
  detectUpdatePlatform,
  fetchUpdateInfo,
  FeedUnavailableError,
  isUpdateCheckDue,
  updateCheckStorageKey,
  type UpdateInfo,
  type UpdateCheckerOptions,
} from './updateChecker';
import { mountUpdateCard } from './updateNotice';

const BASE = 'https://feed.example.test';
const QUERY = { product: 'quorvel', version: '0.2.0', platform: 'linux', base: BASE };
const HOUR = 3_600_000;

type Answer = { status: number; body?: unknown } | 'network-error';

/** A feed answering each path with its entry; records every request. */
function feed(answers: Record<string, Answer>) {
  const requests: { url: string; cache?: RequestCache }[] = [];
  const fetchMock = vi.fn(async (url: string, init?: RequestInit) => {
    requests.push({ url, cache: init?.cache });
    const path = new URL(url).pathname;
    const answer = answers[path] ?? { status: 404 };
    if (answer === 'network-error') throw new TypeError('Failed to fetch');
    const body = answer.body === undefined ? null : JSON.stringify(answer.body);
    return new Response(answer.status === 204 ? null : body, { status: answer.status });
  });
  vi.stubGlobal('fetch', fetchMock);
  return requests;
}

const UPDATE = '/quorvel/update';
const LATEST = '/quorvel/latest.json';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
  document.body.innerHTML = '';
  document.getElementById('hvu-css')?.remove();
});

describe('compareVersions', () => {
  it.each([
    ['0.10.0', '0.9.9', 1],
    ['1.0', '1.0.0', 0],
    ['0.2.0', '0.2.0', 0],
    ['0.1.9', '0.2.0', -1],
    ['1.3-rc1', '1.0', 0],
    ['2', '1.99.99', 1],
  ])('%s against %s', (a, b, sign) => {
    expect(Math.sign(compareVersions(a, b))).toBe(sign);
  });
});

describe('detectUpdatePlatform', () => {
  it.each([
    ['Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36', 'android'],
    ['Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X) AppleWebKit/605.1.15', 'macos'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15', 'macos'],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)', 'linux'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36', 'windows'],
  ])('%s', (agent, platform) => {
    expect(detectUpdatePlatform(agent)).toBe(platform);
  });
});

describe('isUpdateCheckDue', () => {
  const now = 100 * 24 * HOUR;
  it.each([
    [null, true],
    ['', true],
    ['soon', true],
    ['0', true],
    [String(now - HOUR), false],
    [String(now - 24 * HOUR + 1), false],
    [String(now - 24 * HOUR), true],
    [String(now + 24 * HOUR), false],
    [String(now + 24 * HOUR + 1), true], // the clock was set back
  ])('last check %s', (last, due) => {
    expect(isUpdateCheckDue(last, now)).toBe(due);
  });
});

describe('fetchUpdateInfo', () => {
  it('asks the feed with the running version and platform, never from a cache', async () => {
    const requests = feed({ [UPDATE]: { status: 204 } });
    expect(await fetchUpdateInfo(QUERY)).toBeNull();
    expect(requests).toEqual([{ url: `${BASE}/quorvel/update?current=0.2.0&target=linux`, cache: 'no-store' }]);
  });

  const newer = {
    version: '0.3.0',
    pub_date: '2027-01-05T10:00:00Z',
    notes: 'Faster sync',
    page: 'https://example.test/download',
  };
  const latest = { version: '0.3.0', date: '2027-01-05', files: { linux: 'https://example.test/q.tar' } };

  it.each<[string, Record<string, Answer>, Partial<UpdateInfo> | null]>([
    ['nothing newer (204)', { [UPDATE]: { status: 204 } }, null],
    ['the same version', { [UPDATE]: { status: 200, body: { version: '0.2.0' } } }, null],
    ['an older version', { [UPDATE]: { status: 200, body: { version: '0.1.9' } } }, null],
    [
      'a newer version, the page when there is no url',
      { [UPDATE]: { status: 200, body: newer } },
      { version: '0.3.0', date: '2027-01-05', notes: 'Faster sync', url: 'https://example.test/download' },
    ],
    [
      'the feed fails, latest.json names this platform',
      { [UPDATE]: { status: 500 }, [LATEST]: { status: 200, body: latest } },
      { version: '0.3.0', date: '2027-01-05', url: 'https://example.test/q.tar', required: false },
    ],
    [
      'latest.json: required only below its minimum version',
      {
        [UPDATE]: 'network-error',
        [LATEST]: { status: 200, body: { ...latest, required: true, min_version: '0.1.0' } },
      },
      { required: false, minVersion: '0.1.0' },
    ],
    [
      'latest.json: required for a version below the minimum',
      {
        [UPDATE]: 'network-error',
        [LATEST]: { status: 200, body: { ...latest, required: true, min_version: '0.3.0' } },
      },
      { required: true, requiredNote: '' },
    ],
    [
      'latest.json holds nothing newer',
      { [UPDATE]: { status: 503 }, [LATEST]: { status: 200, body: { version: '0.2.0' } } },
      null,
    ],
  ])('%s', async (_name, answers, expected) => {
    feed(answers);
    const info = await fetchUpdateInfo(QUERY);
    if (expected === null) expect(info).toBeNull();
    else expect(info).toMatchObject(expected);
  });

  it.each<[string, Record<string, Answer>]>([
    ['both answer 500', { [UPDATE]: { status: 500 }, [LATEST]: { status: 500 } }],
    ['both unreachable', { [UPDATE]: 'network-error', [LATEST]: 'network-error' }],
    ['garbled feed, missing latest.json', { [UPDATE]: { status: 200, body: 'not json' }, [LATEST]: { status: 404 } }],
  ])('fails as unavailable when %s', async (_name, answers) => {
    feed(answers);
    await expect(fetchUpdateInfo(QUERY)).rejects.toBeInstanceOf(FeedUnavailableError);
  });
});

function memoryStorage(initial: Record<string, string> = {}) {
  const values = new Map(Object.entries(initial));
  return { get: (k: string) => values.get(k) ?? null, set: (k: string, v: string) => void values.set(k, v), values };
}

const info = (over: Partial<UpdateInfo> = {}): UpdateInfo => ({
  version: '0.3.0',
  date: null,
  notes: '',
  url: 'https://example.test/q.tar',
  required: false,
  minVersion: null,
  requiredNote: '',
  ...over,
});

function checker(over: Partial<UpdateCheckerOptions> = {}) {
  const openUrl = vi.fn(async (_url: string) => true);
  const storage = memoryStorage();
  const made = createUpdateChecker({
    product: 'quorvel',
    app: 'Quorvel',
    version: '0.2.0',
    platform: 'linux',
    openUrl,
    storage,
    now: () => 5_000,
    ...over,
  });
  return { made, openUrl, storage };
}

const bar = () => document.querySelector('.hvu-bar');
const buttonsOf = (el: Element | null) => [...(el?.querySelectorAll('button') ?? [])].map((b) => b.textContent);

describe('the checker', () => {
  it('says it could not check when both feed requests fail, and still counts the day as checked', async () => {
    feed({ [UPDATE]: { status: 500 }, [LATEST]: { status: 502 } });
    const { made, storage } = checker({ check: (q) => fetchUpdateInfo({ ...q, base: BASE }) });
    expect(await made.check(true)).toBeNull();
    expect(made.status()).toBe('Could not check for updates (offline?). Quorvel checks again later.');
    expect(storage.values.get(updateCheckStorageKey('quorvel'))).toBe('5000');
    expect(bar()).toBeNull();
  });

  it('asks nothing while the system reports being offline, and still counts the day as checked', async () => {
    vi.stubGlobal('navigator', { onLine: false });
    const check = vi.fn(async () => info());
    const { made, storage } = checker({ check });
    expect(await made.check()).toBeNull();
    expect(check).not.toHaveBeenCalled();
    expect(made.status()).toBe('Could not check for updates (offline?). Quorvel checks again later.');
    expect(storage.values.get(updateCheckStorageKey('quorvel'))).toBe('5000');
  });

  it('says it is the newest version only when the feed answered so', async () => {
    feed({ [UPDATE]: { status: 204 } });
    const { made } = checker({ check: (q) => fetchUpdateInfo({ ...q, base: BASE }) });
    await made.check(true);
    expect(made.status()).toBe('Quorvel 0.2.0 is the newest version.');
  });

  it('shows the notes as text: markup in them stays letters on the bar', async () => {
    const notes = '  <img src=x onerror="window.pwned=1"><b>Bold</b>\nSecond line  ';
    const { made } = checker({ check: async () => info({ notes }) });
    await made.check();
    expect(made.status()).toBe('Quorvel 0.3.0 is available.');
    const shown = bar()!;
    expect(shown.querySelector('img, b')).toBeNull();
    expect(shown.querySelector('strong')!.textContent).toBe('Quorvel 0.3.0 is available');
    expect(shown.querySelector('p')!.textContent).toBe(notes.trim());
    expect(shown.getAttribute('role')).toBe('status');
    expect(buttonsOf(shown)).toEqual(['Download', 'Later']);
  });

  it('opens an https download once and closes the bar', async () => {
    const { made, openUrl } = checker({ check: async () => info() });
    await made.check();
    (bar()!.querySelector('button') as HTMLButtonElement).click();
    await Promise.resolve();
    expect(openUrl.mock.calls).toEqual([['https://example.test/q.tar']]);
    expect(bar()).toBeNull();
  });

  it.each(['http://example.test/q.tar', 'javascript:alert(1)', 'file:///etc/passwd', ' https://example.test/'])(
    'offers no download for %s, and its own open function refuses it',
    async (url) => {
      const { made, openUrl } = checker({ check: async () => info({ url }) });
      await made.check();
      expect(buttonsOf(bar())).toEqual(['Later']);
      expect(await made.open(url)).toBe(false);
      expect(openUrl).not.toHaveBeenCalled();
    },
  );

  it('keeps a required update in view: its note, a download that does not close, no "Later"', async () => {
    const { made, openUrl } = checker({ check: async () => info({ required: true }) });
    await made.check();
    const shown = bar()!;
    expect(shown.getAttribute('role')).toBe('alertdialog');
    expect(shown.querySelector('.hvu-note')!.textContent).toBe(
      'This update is required: install Quorvel 0.3.0 to keep using Quorvel.',
    );
    expect(buttonsOf(shown)).toEqual(['Download']);
    (shown.querySelector('button') as HTMLButtonElement).click();
    expect(openUrl).toHaveBeenCalledTimes(1);
    expect(bar()).toBe(shown);
  });

  it('asks once for two checks at the same time, with the card button disabled meanwhile', async () => {
    let answer!: (value: UpdateInfo | null) => void;
    const check = vi.fn(() => new Promise<UpdateInfo | null>((done) => (answer = done)));
    const { made } = checker({ check });
    const block = document.createElement('div');
    document.body.appendChild(block);
    const unmount = mountUpdateCard(block, made);
    const button = block.querySelector('button')!;
    button.click();
    expect(button.disabled).toBe(true);
    expect(block.querySelector('p')!.textContent).toBe('Checking for updates\u2026');
    const second = made.check(true);
    answer(null);
    await second;
    expect(check).toHaveBeenCalledTimes(1);
    await Promise.resolve();
    expect(button.disabled).toBe(false);
    expect(block.querySelector('p')!.textContent).toBe('Quorvel 0.2.0 is the newest version.');
    unmount();
    expect(block.children).toHaveLength(0);
  });

  it('shows no card and asks nothing when no feed is configured', async () => {
    const check = vi.fn(async () => info());
    const { made } = checker({ enabled: false, check });
    const block = document.createElement('div');
    mountUpdateCard(block, made);
    expect(block.children).toHaveLength(0);
    expect(await made.check(true)).toBeNull();
    made.start();
    expect(check).not.toHaveBeenCalled();
    expect(made.status()).toBe('');
  });
});

describe('the daily ticks', () => {
  beforeEach(() => vi.useFakeTimers());

  it('checks 8 s after start with no last check, then not again within the day', async () => {
    const check = vi.fn(async () => null);
    let now = 10 * 24 * HOUR;
    const { made } = checker({ check, now: () => now });
    made.start();
    made.start();
    await vi.advanceTimersByTimeAsync(7_999);
    expect(check).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(check).toHaveBeenCalledTimes(1);
    now += 23 * HOUR;
    await vi.advanceTimersByTimeAsync(23 * HOUR);
    expect(check).toHaveBeenCalledTimes(1);
    now += HOUR;
    await vi.advanceTimersByTimeAsync(HOUR);
    expect(check).toHaveBeenCalledTimes(2);
  });

  it('waits for a check made an hour ago, and after stop nothing ticks until started again', async () => {
    const check = vi.fn(async () => info());
    const now = 10 * 24 * HOUR;
    const storage = memoryStorage({ [updateCheckStorageKey('quorvel')]: String(now - HOUR) });
    const { made } = checker({ check, storage, now: () => now });
    made.start();
    await vi.advanceTimersByTimeAsync(8_000);
    expect(check).not.toHaveBeenCalled();

    storage.set(updateCheckStorageKey('quorvel'), '');
    made.stop();
    await vi.advanceTimersByTimeAsync(2 * HOUR);
    expect(check).not.toHaveBeenCalled();
    made.start();
    await vi.advanceTimersByTimeAsync(8_000);
    expect(check).toHaveBeenCalledTimes(1);
    expect(bar()).not.toBeNull();
    made.stop();
    expect(bar()).toBeNull();
  });
});
