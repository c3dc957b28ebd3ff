import { describe, expect, test } from 'vitest';
import { APP_VERSION, detectDesktopShell, inDesktopShell, resolveBaseUrls } from './settings';
import { VERSION } from '../testing/version';

describe('build settings', () => {
  test('the version comes from the build', () => expect(APP_VERSION).toBe(VERSION));

  test.each([
    ['browser, no API base: own origin', { serviceUrl: 'http://127.0.0.1:8787' }, false, 'http://127.0.0.1:8787', ''],
    [
      'shell: the service address',
      { serviceUrl: 'https://svc.example///' },
      true,
      'https://svc.example',
      'https://svc.example',
    ],
    [
      'an API base wins in both',
      { serviceUrl: 'https://svc.example', apiBase: 'https://api.example//' },
      false,
      'https://svc.example',
      'https://api.example',
    ],
    ['no service address: the default', {}, true, 'http://127.0.0.1:8787', 'http://127.0.0.1:8787'],
  ])('%s', (_case, env, inShell, app, api) => {
    expect(resolveBaseUrls(env, inShell)).toEqual({ appBaseUrl: app, apiBaseUrl: api });
  });

  test('the bridge object or a page of the shell scheme marks the desktop shell', () => {
    expect(inDesktopShell).toBe(false); // no window here
    expect(detectDesktopShell(undefined)).toBe(false);
    expect(detectDesktopShell({ location: { protocol: 'quorvel:' } } as Window)).toBe(true);
    expect(
      detectDesktopShell({ __QUORVEL_BRIDGE__: { call() {} }, location: { protocol: 'http:' } } as unknown as Window),
    ).toBe(true);
    expect(detectDesktopShell({ location: { protocol: 'https:' } } as Window)).toBe(false);
  });
});
