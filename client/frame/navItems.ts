// The event's pages in navigation order, and who sees each.
import type { MemberRecord } from '../model';

type NavAudience = 'team' | 'lead';

export interface NavItem {
  key: string;
  label: string;
  audience?: NavAudience;
}

export const NAV_ITEMS: readonly NavItem[] = Object.freeze([
  { key: '', label: 'Dashboard' },
  { key: 'myday', label: 'My Day' },
  { key: 'tasks', label: 'Tasks' },
  { key: 'schedule', label: 'Schedule' },
  { key: 'chat', label: 'Chat' },
  { key: 'announcements', label: 'Announcements' },
  { key: 'notifications', label: 'Notifications' },
  { key: 'people', label: 'People', audience: 'team' },
  { key: 'guests', label: 'Guests', audience: 'team' },
  { key: 'vendors', label: 'Vendors', audience: 'team' },
  { key: 'budget', label: 'Budget', audience: 'lead' },
  { key: 'contacts', label: 'Contacts' },
  { key: 'files', label: 'Files', audience: 'team' },
  { key: 'critical', label: 'Critical Path', audience: 'team' },
  { key: 'risks', label: 'Risks And Decisions', audience: 'team' },
  { key: 'feed', label: 'Activity Feed', audience: 'team' },
  { key: 'reports', label: 'Reports', audience: 'team' },
  { key: 'assistant', label: 'Ask Quorvel', audience: 'team' },
  { key: 'feedback', label: 'Feedback', audience: 'team' },
  { key: 'settings', label: 'Settings' },
] as NavItem[]);

export interface BottomNavItem {
  key: string;
  icon: string;
  label: string;
}

/** The narrow-window bar; the "More" entry follows these four. */
export const BOTTOM_NAV_ITEMS: readonly BottomNavItem[] = Object.freeze([
  { key: '', icon: 'home', label: 'Home' },
  { key: 'tasks', icon: 'tasks', label: 'Tasks' },
  { key: 'schedule', icon: 'schedule', label: 'Schedule' },
  { key: 'chat', icon: 'chat', label: 'Chat' },
]);

/** The navigation's "team" includes vendors, unlike isTeam. */
function navItemVisible(item: NavItem, me: MemberRecord | undefined): boolean {
  if (!item.audience) return true;
  if (!me) return false;
  if (item.audience === 'lead') return me.role === 'admin' || me.role === 'coordinator';
  return me.role !== 'guest' && me.role !== 'viewer';
}

export function visibleNavItems(me: MemberRecord | undefined): NavItem[] {
  return NAV_ITEMS.filter((item) => navItemVisible(item, me));
}

export const navIconName = (key: string) => key || 'dashboard';

/** "task/{id}" and "approvals/{id}" belong to the task list. */
export const activeNavKey = (page: string) => (page === 'task' || page === 'approvals' ? 'tasks' : page);
