// The desktop shell's command bridge as the page sees it. The shell defines
// the global before any script of the page runs; its absence means the page
// runs in an ordinary browser.

export const BRIDGE_GLOBAL = '__QUORVEL_BRIDGE__';

/** Commands the shell offers the page. */
export const OPEN_URL_COMMAND = 'url|open';
export const VERSION_COMMAND = 'app|version';

export interface DesktopBridge {
  /** Operating system the shell runs on ("linux" here). */
  readonly platform: string;
  /** Sends a command; resolves with its answer, rejects with the shell's refusal. */
  call(command: string, args?: unknown, options?: { headers?: Record<string, string> }): Promise<unknown>;
}

export function desktopBridge(): DesktopBridge | undefined {
  if (typeof window === 'undefined') return undefined;
  const candidate = (window as unknown as Record<string, unknown>)[BRIDGE_GLOBAL];
  return candidate && typeof (candidate as DesktopBridge).call === 'function'
    ? (candidate as DesktopBridge)
    : undefined;
}
