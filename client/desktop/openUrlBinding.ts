// Loaded on first use only: the one call the client makes to open an address
// with the system's handler.
import { desktopBridge, OPEN_URL_COMMAND } from './bridge';

export function openUrl(url: string, program?: string): Promise<unknown> {
  const bridge = desktopBridge();
  if (!bridge) return Promise.reject(new Error('no desktop bridge'));
  return bridge.call(OPEN_URL_COMMAND, program === undefined ? { url } : { url, with: program });
}
