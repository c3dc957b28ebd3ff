// The inbox's and the feed's tabs, and which items each lets through.
import type { FeedEntry, NotificationRecord } from '../../../service';

export const NOTIFICATION_FILTERS: readonly { key: string; label: string; types?: readonly string[] }[] = [
  { key: 'all', label: 'All' },
  { key: 'unread', label: 'Unread' },
  { key: 'task', label: 'Tasks', types: ['task', 'checklist'] },
  { key: 'message', label: 'Messages', types: ['message'] },
  { key: 'announcement', label: 'Announcements', types: ['announcement'] },
  { key: 'schedule', label: 'Schedule', types: ['schedule'] },
  { key: 'approval', label: 'Approvals', types: ['approval'] },
  { key: 'system', label: 'System', types: ['system'] },
];

export const NOTIFICATION_TYPE_GLYPHS: Readonly<Record<string, string>> = {
  task: '☑',
  checklist: '☑',
  message: '💬',
  announcement: '📣',
  schedule: '🕒',
  approval: '⧗',
  system: '⚙',
};

export function notificationsFor(notifs: readonly NotificationRecord[], key: string): NotificationRecord[] {
  if (key === 'unread') return notifs.filter((n) => !n.read);
  const types = NOTIFICATION_FILTERS.find((f) => f.key === key)?.types;
  return types ? notifs.filter((n) => types.includes(n.type ?? '')) : [...notifs];
}

export const FEED_FILTERS: readonly { key: string; kinds?: readonly string[] }[] = [
  { key: 'all' },
  { key: 'tasks', kinds: ['task', 'comment'] },
  { key: 'schedule', kinds: ['schedule'] },
  { key: 'files', kinds: ['file'] },
  { key: 'announcements', kinds: ['announcement'] },
  { key: 'people', kinds: ['member', 'guest'] },
];

export function feedFor(feed: readonly FeedEntry[], key: string): FeedEntry[] {
  const kinds = FEED_FILTERS.find((f) => f.key === key)?.kinds;
  return kinds ? feed.filter((e) => kinds.includes(e.kind)) : [...feed];
}

/** A tab's label: the key with its first letter in capitals. */
export function feedLabel(key: string): string {
  return key.charAt(0).toUpperCase() + key.slice(1);
}
