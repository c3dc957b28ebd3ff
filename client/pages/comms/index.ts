// The chat, announcement, inbox and feed pages, by page key.
import { AnnouncementsPage } from './announcements/AnnouncementsPage';
import { ChatPage } from './chat/ChatPage';
import { ActivityFeedPage } from './inbox/ActivityFeedPage';
import { NotificationsPage } from './inbox/NotificationsPage';

export const PAGES = {
  chat: ChatPage,
  announcements: AnnouncementsPage,
  notifications: NotificationsPage,
  feed: ActivityFeedPage,
};
