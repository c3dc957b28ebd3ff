// The chat, announcement, inbox and feed pages, by page key.
import type { AreaPages } from '../../frame';
import type { PAGE_KEYS } from './routes';
import { AnnouncementsPage } from './announcements/AnnouncementsPage';
import { ChatPage } from './chat/ChatPage';
import { ActivityFeedPage } from './inbox/ActivityFeedPage';
import { NotificationsPage } from './inbox/NotificationsPage';

export const PAGES: AreaPages<(typeof PAGE_KEYS)[number]> = {
  chat: ChatPage,
  announcements: AnnouncementsPage,
  notifications: NotificationsPage,
  feed: ActivityFeedPage,
};
