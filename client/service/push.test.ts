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

  test('the key decodes from base64url with padding', async () => {
    const { decodePushKey } = await import('./push');
    expect([...decodePushKey('-_8')]).toEqual([0xfb, 0xff]);
  });
});
