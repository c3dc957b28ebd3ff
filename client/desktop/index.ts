// The client's side of the desktop shell.
//
// What the shell injects into every page it serves, before the page's own
// scripts run: a global `window.__QUORVEL_BRIDGE__` (see BRIDGE_GLOBAL) of the
// shape { platform: "linux", call(command, args?, options?) => Promise }.
// `call` sends a command to the shell with this run's key; the shell offers
// "url|open" ({ url } with an http, https, mailto or tel address) and
// "app|version" (answers the application's version). In an ordinary browser
// the global is absent, so its presence alone tells that the page runs in the
// shell.
export { BRIDGE_GLOBAL, desktopBridge, OPEN_URL_COMMAND, VERSION_COMMAND } from './bridge';
export type { DesktopBridge } from './bridge';
export { openExternalUrl, installExternalLinkHandler } from './externalLinks';
export { UpdatesPanel } from './UpdatesPanel';
