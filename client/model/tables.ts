// Display tables and constants of the event vocabulary. Read-only and shared.
import type {
  CollectionName,
  EffectiveNotificationPrefs,
  EventPolicy,
  PhaseId,
  Priority,
  RoleId,
  TaskStatus,
} from './types';

/** The fifteen collections of an event, in their order. */
export const COLLECTION_NAMES: readonly CollectionName[] = Object.freeze([
  'task',
  'activity',
  'member',
  'schedule',
  'vendor',
  'budget',
  'risk',
  'decision',
  'guest',
  'contact',
  'file',
  'message',
  'comment',
  'announcement',
  'feedback',
] as CollectionName[]);

export const MINUTE_MS = 60_000;
export const HOUR_MS = 3_600_000;
export const DAY_MS = 86_400_000;

export const ROLE_LABELS: Readonly<Record<RoleId, string>> = Object.freeze({
  admin: 'Administrator',
  coordinator: 'Coordinator',
  member: 'Team Member',
  vendor: 'Vendor',
  guest: 'Guest',
  viewer: 'Viewer',
});

export const ROLE_LEVELS: Readonly<Record<RoleId, number>> = Object.freeze({
  admin: 50,
  coordinator: 40,
  member: 20,
  vendor: 15,
  guest: 10,
  viewer: 5,
});

export const TASK_STATUS_LABELS: Readonly<Record<TaskStatus, string>> = Object.freeze({
  not_started: 'Not Started',
  pending: 'Pending',
  in_progress: 'In Progress',
  blocked: 'Blocked',
  awaiting_approval: 'Awaiting Approval',
  completed: 'Completed',
  cancelled: 'Cancelled',
});

export const TASK_STATUS_GLYPHS: Readonly<Record<TaskStatus, string>> = Object.freeze({
  not_started: '\u25CB',
  pending: '\u25D4',
  in_progress: '\u25D1',
  blocked: '\u26D4',
  awaiting_approval: '\u29D7',
  completed: '\u25CF',
  cancelled: '\u2298',
});

/** The board's columns, in order; `cancelled` is not part of the flow. */
export const TASK_STATUS_FLOW: readonly TaskStatus[] = Object.freeze([
  'not_started',
  'pending',
  'in_progress',
  'blocked',
  'awaiting_approval',
  'completed',
] as TaskStatus[]);

export const PRIORITY_LABELS: Readonly<Record<Priority, string>> = Object.freeze({
  low: 'Low',
  normal: 'Normal',
  high: 'High',
  urgent: 'Urgent',
});

export const PHASE_LABELS: Readonly<Record<PhaseId, string>> = Object.freeze({
  plan: 'Plan And Prepare',
  day: 'Coordinate And Execute',
  wrap: 'Close And Review',
});

/** Defaults of an event's notification policy. */
export const ESCALATION_POLICY: Readonly<Required<EventPolicy>> = Object.freeze({
  escalateAfterMins: Object.freeze([60, 240]),
  criticalBypassQuiet: true,
  completionNotify: Object.freeze(['owner', 'activityOwner', 'followers']),
  defaultReminders: Object.freeze([1440, 120]),
} as unknown as Required<EventPolicy>);

/** Defaults of a member's notification preferences. */
export const DEFAULT_NOTIFICATION_PREFS: Readonly<EffectiveNotificationPrefs> = Object.freeze({
  tasks: Object.freeze({
    assigned: true,
    completed: true,
    changed: true,
    overdue: true,
    checklist: true,
    dependency: true,
  }),
  messages: Object.freeze({ dm: 'all', task: 'all', activity: 'all', event: 'mentions' }),
  announcements: Object.freeze({ normal: true, important: true, urgent: true, critical: true }),
  delivery: Object.freeze({ inApp: true, push: true, email: false }),
  quiet: Object.freeze({ from: '22:30', to: '07:00' }),
  rooms: Object.freeze({}),
} as EffectiveNotificationPrefs);
