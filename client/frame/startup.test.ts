// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';

describe('background work at start-up', () => {
  afterEach(() => {
    vi.doUnmock('../service');
    vi.doUnmock('./AppRoot');
    vi.resetModules();
    vi.unstubAllGlobals();
  });

  it.each([
    ['a browser registers the service worker', false, [['/sw.js']]],
    ['the desktop shell never does', true, []],
  ])('%s', async (_, inShell, registered) => {
    // The root view and its pages are not needed to start the background work.
    vi.doMock('./AppRoot', () => ({ AppRoot: () => null }));
    vi.doMock('../service', async (original) => ({ ...(await original<object>()), inDesktopShell: inShell }));
    const register = vi.fn(() => Promise.resolve());
    vi.stubGlobal('navigator', { ...navigator, serviceWorker: { register } });
    const { startBackgroundWork } = await import('./startup');
    startBackgroundWork();
    expect(register.mock.calls).toEqual(registered);
  });
});
