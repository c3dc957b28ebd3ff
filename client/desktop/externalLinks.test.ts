// @vitest-environment happy-dom
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { BRIDGE_GLOBAL, OPEN_URL_COMMAND, installExternalLinkHandler, openExternalUrl } from './index';

const where = vi.hoisted(() => ({ inShell: true }));
vi.mock('../service', () => ({
  get inDesktopShell() {
    return where.inShell;
  },
}));

const call = vi.fn((_command: string, _args?: unknown): Promise<unknown> => Promise.resolve(null));
const globals = window as unknown as Record<string, unknown>;

function clickOn(html: string, init: MouseEventInit = {}): { prevented: boolean } {
  document.body.innerHTML = html;
  const target = document.querySelector('[data-click]') ?? document.querySelector('a')!;
  const event = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ...init });
  let prevented = false;
  // Record what the handler decided, then keep the test page from navigating.
  const record = (e: Event) => {
    prevented = e.defaultPrevented;
    e.preventDefault();
  };
  window.addEventListener('click', record);
  target.dispatchEvent(event);
  window.removeEventListener('click', record);
  return { prevented };
}

async function openedUrls(): Promise<string[]> {
  await new Promise((resolve) => setTimeout(resolve, 20));
  return call.mock.calls.map(([, args]) => (args as { url: string }).url);
}

describe('inside the desktop shell', () => {
  beforeAll(async () => {
    // The binding loads on first use; load it now so a slow first import under
    // a busy test run cannot outlast the short wait below.
    await import('./openUrlBinding');
    globals[BRIDGE_GLOBAL] = { platform: 'linux', call };
    installExternalLinkHandler();
  });
  afterEach(() => call.mockClear());

  it.each([
    ['https with target _blank', '<a href="https://example.org/a" target="_blank">x</a>', {}, 'https://example.org/a'],
    ['mailto with ctrl held', '<a href="mailto:ann@example.org">x</a>', { ctrlKey: true }, 'mailto:ann@example.org'],
    ['tel with middle button', '<a href="tel:+15550100">x</a>', { button: 1 }, 'tel:+15550100'],
    ['scheme in capitals', '<a href="HTTP://example.org/">x</a>', {}, 'http://example.org/'],
    [
      'a span inside the anchor',
      '<a href="https://example.org/f"><span data-click>icon</span></a>',
      {},
      'https://example.org/f',
    ],
  ])('opens %s exactly once with the resolved address', async (_name, html, init, expected) => {
    const { prevented } = clickOn(html, init);
    expect(prevented).toBe(true);
    expect(await openedUrls()).toEqual([expected]);
    expect(call.mock.calls[0]![0]).toBe(OPEN_URL_COMMAND);
    expect(call.mock.calls[0]![1]).toEqual({ url: expected });
  });

  it.each([
    ['a scheme-relative address', '<a href="//example.org/x">x</a>'],
    ['a hash route', '<a href="#/account">x</a>'],
    ['a relative address', '<a href="files/a.pdf" target="_blank">x</a>'],
    ['a calendar feed', '<a href="webcal://example.org/cal.ics">x</a>'],
    ['an anchor without address', '<a data-click>x</a>'],
  ])('leaves %s alone', async (_name, html) => {
    const { prevented } = clickOn(html);
    expect(prevented).toBe(false);
    expect(await openedUrls()).toEqual([]);
  });

  it('swallows a refused open', async () => {
    call.mockImplementationOnce(() => Promise.reject(new Error('refused')));
    expect(() => openExternalUrl('file:///etc/passwd')).not.toThrow();
    expect(await openedUrls()).toEqual(['file:///etc/passwd']);
  });
});

describe('in a browser', () => {
  it('installs nothing and opens a new tab without opener', () => {
    where.inShell = false;
    const listen = vi.spyOn(document, 'addEventListener');
    installExternalLinkHandler();
    expect(listen).not.toHaveBeenCalled();
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    openExternalUrl('https://example.org/');
    expect(open).toHaveBeenCalledWith('https://example.org/', '_blank', 'noopener');
  });
});
