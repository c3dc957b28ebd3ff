// @vitest-environment happy-dom
import { describe, expect, it, vi } from 'vitest';

const opened = vi.hoisted(() => [] as string[]);
vi.mock('../service', () => ({ APP_VERSION: '0.2.0', UPDATE_FEED_BASE: 'https://feed.example.test' }));
vi.mock('./externalLinks', () => ({ openExternalUrl: (url: string) => opened.push(url) }));

describe("the program's checker", () => {
  it('hands only https downloads to the open-URL facility', async () => {
    const { appUpdateChecker } = await import('./updates');
    expect(appUpdateChecker.enabled).toBe(true);
    expect(appUpdateChecker.status()).toBe('Quorvel 0.2.0. Updates are checked once a day.');
    expect(await appUpdateChecker.open('http://downloads.example.test/q.tar')).toBe(false);
    expect(await appUpdateChecker.open('HTTPS://downloads.example.test/q.tar')).toBe(true);
    expect(opened).toEqual(['HTTPS://downloads.example.test/q.tar']);
  });
});
