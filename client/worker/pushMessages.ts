// Web Push messages shown as system notifications, and where a click on one leads.

/** The JSON body of a push message sent by the service; every field is optional. */
export interface PushPayload {
  title?: string;
  body?: string;
  /** Becomes the notification's tag: a newer message with the same id replaces the older one. */
  id?: string;
  /** When present and not 0, the system alerts again although a notification with this tag is shown. */
  count?: number;
  prio?: string;
  /** Event-relative link opened on click. */
  link?: string;
  eid?: string;
}

/** What a notification carries to its click, whether the worker or the page showed it. */
export interface NotificationTarget {
  link?: string;
  eid?: string;
}

export interface ShownNotification {
  title: string;
  options: {
    body: string;
    icon: string;
    badge: string;
    tag?: string;
    renotify?: boolean;
    requireInteraction?: boolean;
    data: NotificationTarget;
  };
}

const ICON = '/icon-192.png';

function readPayload(text: string | null): PushPayload {
  if (text === null) return { title: 'Quorvel', body: '' };
  try {
    const parsed: unknown = JSON.parse(text);
    if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) return parsed as PushPayload;
  } catch {
    // Not JSON: shown as plain text below.
  }
  return { title: 'Quorvel', body: text };
}

const textOr = (value: unknown, fallback: string) => (typeof value === 'string' && value ? value : fallback);

/** The notification for a push message's data (null when it has none). */
export function notificationFor(data: string | null): ShownNotification {
  const p = readPayload(data);
  const tag = typeof p.id === 'string' && p.id ? p.id : undefined;
  const options: ShownNotification['options'] = {
    body: typeof p.body === 'string' ? p.body : '',
    icon: ICON,
    badge: ICON,
    data: { link: textOr(p.link, '#/'), ...(typeof p.eid === 'string' && p.eid ? { eid: p.eid } : {}) },
  };
  if (tag) options.tag = tag;
  // Alerting again needs a tag to replace.
  if (tag && typeof p.count === 'number' && p.count !== 0) options.renotify = true;
  if (p.prio === 'critical') options.requireInteraction = true;
  return { title: textOr(p.title, 'Quorvel'), options };
}

/** "/#/e/{eid}/{link}", or "/#/{link}" without an event; a leading "#/" of the link is dropped. */
export function clickAddress(data: NotificationTarget | null | undefined): string {
  const link = typeof data?.link === 'string' ? data.link.replace(/^#\//, '') : '';
  const event = typeof data?.eid === 'string' && data.eid ? `e/${encodeURIComponent(data.eid)}/` : '';
  return `/#/${event}${link}`;
}

/** The parts of the worker's Clients API a click uses. */
export interface WindowLike {
  focused?: boolean;
  focus(): Promise<unknown>;
  navigate(url: string): Promise<unknown>;
}

export interface ClientsLike {
  matchAll(options: { type: 'window'; includeUncontrolled: boolean }): Promise<readonly unknown[]>;
  openWindow(url: string): Promise<unknown>;
}

/**
 * Moves the first window of the client to the address and focuses it, else opens one.
 * A window the worker does not control cannot be moved by it (navigate refuses), so
 * a window is opened at the address instead of leaving the click without effect.
 */
export async function showAddress(clients: ClientsLike, address: string): Promise<void> {
  const windows = (await clients.matchAll({ type: 'window', includeUncontrolled: true })) as WindowLike[];
  const first = windows.find((w) => typeof w.focus === 'function');
  if (first) {
    const moved = await first.navigate(address).then(
      (to) => to ?? null,
      () => null,
    );
    if (moved) {
      await (moved as WindowLike).focus?.().catch(() => undefined);
      return;
    }
  }
  await clients.openWindow(address);
}
