// Links people share outside the app: they open the client at a route.
import { appLinkBase } from '../../service';

/** The service's address inside the desktop window, the page's own address in a browser, then "#/" and `path`. */
export function publicLink(path: string): string {
  return `${appLinkBase()}#/${path}`;
}
