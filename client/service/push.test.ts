// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from 'vitest';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.resetModules();
});

describe('turning on push', () => {
  test('inside the desktop shell it completes at once with the unsupported text', async () => {
    vi.doMock('./settings', async (original) => ({ ...(await original<object>()), inDesktopShell: true }));
    const { enablePushNotifications } = await import('./push');
    await expect(enablePushNotifications()).resolves.toBe('This device does not support push notifications.');
    vi.doUnmock('./settings');
  });

  test('an empty push key gives the "not set yet" text once permission is granted', async () => {
    vi.stubGlobal('PushManager', class {});
    vi.stubGlobal('Notification', { requestPermission: async () => 'granted' });
    Object.defineProperty(navigator, 'serviceWorker', { configurable: true, value: { ready: Promise.resolve({}) } });
    vi.stubGlobal('fetch', async () => new Response('{"key":""}', { headers: { 'content-type': 'application/json' } }));
    const { enablePushNotifications } = await import('./push');
    await expect(enablePushNotifications()).resolves.toBe(
      "In-app and on-screen alerts are on. Push to a closed app needs the server's push key (not set yet).",
    );
  });

  test.each([
    ['no service worker ever gets ready', () => new Promise(() => undefined)],
    [
      'the push service never answers the subscription',
      async () => ({
        pushManager: { getSubscription: async () => null, subscribe: () => new Promise(() => undefined) },
      }),
    ],
  ])('when %s, it says after 15 s that push could not be set up', async (_case, ready) => {
    vi.useFakeTimers();
    try {
      vi.stubGlobal('PushManager', class {});
      vi.stubGlobal('Notification', { requestPermission: async () => 'granted' });
      Object.defineProperty(navigator, 'serviceWorker', {
        configurable: true,
        get: () => ({ ready: ready() }),
      });
      vi.stubGlobal(
        'fetch',
        async () => new Response('{"key":"-_8"}', { headers: { 'content-type': 'application/json' } }),
      );
      const { enablePushNotifications } = await import('./push');
      let answer: string | undefined;
      void enablePushNotifications().then((text) => (answer = text));
      await vi.advanceTimersByTimeAsync(14_999);
      expect(answer).toBeUndefined();
      await vi.advanceTimersByTimeAsync(1);
      expect(answer).toBe('Push could not be set up on this device: the browser did not answer. Please try again.');
    } finally {
      vi.useRealTimers();
    }
  });

  test('the key decodes from base64url with padding', async () => {
    const { decodePushKey } = await import('./push');
    expect([...decodePushKey('-_8')]).toEqual([0xfb, 0xff]);
  });
});
