// Build settings: fixed when the code loads, never changed while it runs.

export const APP_VERSION: string = import.meta.env.QV_VERSION;

/** The page origin of the desktop shell's window. */
const SHELL_PROTOCOL = 'quorvel:';

function withoutTrailingSlashes(url: string): string {
  return url.replace(/\/+$/, '');
}

/** The global the shell's bridge script defines before any script of the page runs. */
const SHELL_BRIDGE_GLOBAL = '__QUORVEL_BRIDGE__';

/** True inside a window of the desktop shell: its bridge object is present, or the page comes from the shell's scheme. */
export function detectDesktopShell(win: Window | undefined): boolean {
  if (!win) return false;
  return (
    (win as unknown as Record<string, unknown>)[SHELL_BRIDGE_GLOBAL] != null ||
    win.location?.protocol === SHELL_PROTOCOL
  );
}

interface BuildEnv {
  serviceUrl?: string;
  apiBase?: string;
}

/** The service's base URLs for a build environment, in the shell or in a browser. */
export function resolveBaseUrls(env: BuildEnv, inShell: boolean): { appBaseUrl: string; apiBaseUrl: string } {
  const appBaseUrl = withoutTrailingSlashes(env.serviceUrl || 'http://127.0.0.1:8787');
  const apiBaseUrl = withoutTrailingSlashes(env.apiBase || (inShell ? appBaseUrl : ''));
  return { appBaseUrl, apiBaseUrl };
}

/** The maker's update feed, without a trailing "/"; empty: the desktop window never looks for updates. */
export const UPDATE_FEED_BASE: string = withoutTrailingSlashes(import.meta.env.QV_UPDATE_FEED_BASE ?? '');

export const inDesktopShell: boolean = detectDesktopShell(typeof window === 'undefined' ? undefined : window);

export const { appBaseUrl, apiBaseUrl } = resolveBaseUrls(
  { serviceUrl: import.meta.env.QV_SERVICE_URL, apiBase: import.meta.env.QV_API_BASE },
  inDesktopShell,
);

/** Base of the links people share: the service's address inside the shell, the page's own address in a browser. */
export function appLinkBase(): string {
  if (inDesktopShell) return `${appBaseUrl}/`;
  return `${location.origin}${location.pathname}`;
}

/** The request base, or the page's own origin when requests go there. */
export function requestBase(): string {
  return apiBaseUrl || location.origin;
}
