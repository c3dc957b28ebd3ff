// The vocabulary of one event: its records, nested records, enumerations and
// the shapes the planning rules return. Every field may be absent in stored
// data, and a patch clears a field with null, so optional fields accept null.

/** Epoch milliseconds. */
export type Instant = number;
/** Whole minutes. */
export type Minutes = number;

// ---- Enumerations ----

export type RoleId = 'admin' | 'coordinator' | 'member' | 'vendor' | 'guest' | 'viewer';
export type TaskStatus =
  'not_started' | 'pending' | 'in_progress' | 'blocked' | 'awaiting_approval' | 'completed' | 'cancelled';
export type Priority = 'low' | 'normal' | 'high' | 'urgent';
export type PhaseId = 'plan' | 'day' | 'wrap';
export type ProofKind = 'none' | 'photo' | 'file' | 'note';
export type AssignmentStatus = 'not_started' | 'in_progress' | 'completed';
export type ScheduleKind = 'run' | 'meeting' | 'rehearsal' | 'vendor' | 'payment' | 'inspection';
export type ScheduleStatus = 'planned' | 'live' | 'done' | 'late' | 'cancelled';
export type VendorStatus = 'considering' | 'booked' | 'confirmed' | 'arrived' | 'done' | 'cancelled';
export type RiskLevel = 'low' | 'medium' | 'high';
export type RiskStatus = 'monitoring' | 'mitigated' | 'occurred' | 'closed';
export type RsvpState = 'invited' | 'accepted' | 'declined' | 'maybe' | 'no_response';
export type AnnouncementPriority = 'normal' | 'important' | 'urgent' | 'critical';
export type AudienceType = 'all' | 'activity' | 'people' | 'guests';
export type MessageLevel = 'all' | 'mentions' | 'important' | 'muted';
export type CompletionAudience = 'owner' | 'activityOwner' | 'coordinator' | 'followers';
/** "event", "guests", "act:{activityId}", "task:{taskId}" or "dm:{userId}:{userId}". */
export type RoomId = string;

/** The fifteen collections of an event, by their names. */
export type CollectionName =
  | 'task'
  | 'activity'
  | 'member'
  | 'schedule'
  | 'vendor'
  | 'budget'
  | 'risk'
  | 'decision'
  | 'guest'
  | 'contact'
  | 'file'
  | 'message'
  | 'comment'
  | 'announcement'
  | 'feedback';

// ---- Common fields ----

export interface RecordBase {
  id: string;
  /** Author's user id. */
  by?: string;
  /** Creation time. */
  ts?: Instant;
  /** Made on this device and not yet confirmed by the service. */
  pending?: boolean;
  /** Tombstone. */
  del?: boolean;
  /** The service's version marker; never read by the client. */
  ver?: unknown;
  /** Time of the last change (service). */
  upd?: Instant;
}

/** An ordered map from record id to record. */
export type Collection<T> = Record<string, T>;

// ---- The event itself ----

export interface EventPolicy {
  escalateAfterMins?: Minutes[];
  criticalBypassQuiet?: boolean;
  completionNotify?: CompletionAudience[];
  defaultReminders?: Minutes[];
}

export interface EventMeta {
  id?: string;
  title: string;
  type?: string;
  /** Always set: the service requires both when an event is made or changed. */
  start: Instant;
  end: Instant;
  /** IANA zone name for display. */
  tz?: string | null;
  venue?: string;
  address?: string;
  description?: string;
  currency?: string;
  budgetTotal?: number | null;
  phaseOverride?: PhaseId | '' | null;
  policy?: EventPolicy | null;
  guestInfo?: string;
  color?: string;
  ver?: unknown;
  upd?: Instant;
}

// ---- Tasks ----

export interface ChecklistItem {
  id: string;
  text: string;
  done?: boolean;
  assignee?: string | null;
  due?: Instant | null;
  note?: string;
  doneAt?: Instant | null;
  doneBy?: string | null;
}

export interface TaskAssignment {
  id: string;
  userId: string;
  text?: string;
  status?: AssignmentStatus;
  due?: Instant | null;
}

export interface TaskHistoryEntry {
  /** The status entered. */
  s: TaskStatus;
  ts: Instant;
  by?: string;
  note?: string;
}

export interface TaskRecord extends RecordBase {
  title: string;
  description?: string;
  status?: TaskStatus;
  priority?: Priority;
  critical?: boolean;
  progress?: number | null;
  parentId?: string | null;
  activityId?: string | null;
  ownerId?: string | null;
  memberIds?: string[];
  followers?: string[];
  needsApproval?: boolean;
  approverId?: string | null;
  proof?: ProofKind;
  proofIds?: string[];
  proofNote?: string;
  statusNote?: string;
  blockedReason?: string;
  due?: Instant | null;
  start?: Instant | null;
  estMins?: Minutes | null;
  doneAt?: Instant | null;
  checklist?: ChecklistItem[];
  assignments?: TaskAssignment[];
  deps?: string[];
  pinned?: string;
  recur?: { everyDays: number } | null;
  reminders?: Minutes[] | null;
  history?: TaskHistoryEntry[];
  created?: Instant;
  createdBy?: string;
  actualStart?: Instant | null;
}

export interface ActivityRecord extends RecordBase {
  title: string;
  icon?: string;
  description?: string;
  ownerId?: string | null;
  memberIds?: string[];
  order?: number | null;
}

// ---- People ----

export interface AwayPeriod {
  from: Instant;
  to: Instant;
}

export interface RoomNotifySetting {
  pref: MessageLevel;
  muteUntil?: Instant | null;
}

export interface QuietHours {
  /** 24-hour "HH:MM". */
  from: string;
  to: string;
}

export interface NotificationPrefs {
  tasks?: {
    assigned?: boolean;
    completed?: boolean;
    changed?: boolean;
    overdue?: boolean;
    checklist?: boolean;
    dependency?: boolean;
  };
  messages?: {
    dm?: MessageLevel;
    task?: MessageLevel;
    activity?: MessageLevel;
    event?: MessageLevel;
  };
  announcements?: {
    normal?: boolean;
    important?: boolean;
    urgent?: boolean;
    critical?: boolean;
  };
  delivery?: { inApp?: boolean; push?: boolean; email?: boolean };
  /** null: no quiet hours; absent: the default. */
  quiet?: QuietHours | null;
  rooms?: Record<RoomId, RoomNotifySetting>;
}

/** Preferences merged over the defaults: every group is present. */
export type EffectiveNotificationPrefs = Required<
  Pick<NotificationPrefs, 'tasks' | 'messages' | 'announcements' | 'delivery' | 'rooms'>
> & { quiet: QuietHours | null };

export interface MemberRecord extends RecordBase {
  userId: string;
  name?: string;
  role?: RoleId;
  title?: string;
  email?: string;
  phone?: string;
  away?: AwayPeriod | null;
  prefs?: NotificationPrefs | null;
  icsKey?: string;
}

// ---- Schedule, vendors, money, risks ----

export interface ScheduleItem extends RecordBase {
  title: string;
  start: Instant;
  end?: Instant | null;
  kind?: ScheduleKind;
  status?: ScheduleStatus;
  ownerId?: string | null;
  activityId?: string | null;
  after?: string | null;
  location?: string;
  taskId?: string | null;
  notes?: string;
  guestVisible?: boolean;
  delayMins?: Minutes | null;
}

export interface VendorRecord extends RecordBase {
  name: string;
  category?: string;
  service?: string;
  contact?: string;
  phone?: string;
  email?: string;
  quote?: number | null;
  deposit?: number | null;
  paid?: number | null;
  payDue?: Instant | null;
  arrival?: Instant | null;
  status?: VendorStatus;
  taskIds?: string[];
  notes?: string;
}

export interface BudgetItem extends RecordBase {
  category?: string;
  label: string;
  planned?: number | null;
  estimate?: number | null;
  actual?: number | null;
  paid?: number | null;
  due?: Instant | null;
  vendorId?: string | null;
  files?: string[];
}

export interface RiskRecord extends RecordBase {
  title: string;
  probability?: RiskLevel;
  impact?: RiskLevel;
  status?: RiskStatus;
  ownerId?: string | null;
  mitigation?: string;
  trigger?: string;
}

export interface DecisionRecord extends RecordBase {
  title: string;
  choice?: string;
  approvedBy?: string | null;
  taskId?: string | null;
}

// ---- Guests, contacts, files ----

export interface GuestRecord extends RecordBase {
  name: string;
  household?: string;
  email?: string;
  phone?: string;
  adults?: number | null;
  children?: number | null;
  meal?: string;
  dietary?: string;
  table?: string;
  side?: string;
  rsvp?: RsvpState;
  notes?: string;
  token?: string;
  checkedIn?: Instant | null;
}

export interface ContactRecord extends RecordBase {
  name: string;
  category?: string;
  phone?: string;
  email?: string;
  notes?: string;
}

export interface FileAttachment {
  /** "task", "message" or "budget". */
  kind: string;
  id?: string;
}

export interface FileRecord extends RecordBase {
  name: string;
  type?: string;
  size?: number;
  attach?: FileAttachment | null;
}

// ---- Conversation ----

export interface MessageRecord extends RecordBase {
  room: RoomId;
  text: string;
  replyTo?: string | null;
  important?: boolean;
  files?: string[];
  pinned?: boolean;
  edited?: boolean;
}

export interface CommentRecord extends RecordBase {
  taskId: string;
  text: string;
}

export interface AnnouncementAudience {
  type: AudienceType;
  ids?: string[];
}

export interface AnnouncementRecord extends RecordBase {
  title: string;
  body: string;
  priority?: AnnouncementPriority;
  audience?: AnnouncementAudience;
  ackRequired?: boolean;
  acks?: Record<string, Instant>;
  expires?: Instant | null;
}

export interface FeedbackRecord extends RecordBase {
  rating?: number;
  went_well?: string;
  improve?: string;
}

// ---- The whole event ----

export interface EventState {
  meta: EventMeta;
  task: Collection<TaskRecord>;
  activity: Collection<ActivityRecord>;
  member: Collection<MemberRecord>;
  schedule: Collection<ScheduleItem>;
  vendor: Collection<VendorRecord>;
  budget: Collection<BudgetItem>;
  risk: Collection<RiskRecord>;
  decision: Collection<DecisionRecord>;
  guest: Collection<GuestRecord>;
  contact: Collection<ContactRecord>;
  file: Collection<FileRecord>;
  message: Collection<MessageRecord>;
  comment: Collection<CommentRecord>;
  announcement: Collection<AnnouncementRecord>;
  feedback: Collection<FeedbackRecord>;
}

/** The record type held by each collection. */
export interface CollectionRecords {
  task: TaskRecord;
  activity: ActivityRecord;
  member: MemberRecord;
  schedule: ScheduleItem;
  vendor: VendorRecord;
  budget: BudgetItem;
  risk: RiskRecord;
  decision: DecisionRecord;
  guest: GuestRecord;
  contact: ContactRecord;
  file: FileRecord;
  message: MessageRecord;
  comment: CommentRecord;
  announcement: AnnouncementRecord;
  feedback: FeedbackRecord;
}

// ---- Results of the rules ----

export interface ActivityStats {
  pct: number;
  total: number;
  done: number;
  overdue: number;
  blocked: number;
}

export type TaskStatusTally = Record<TaskStatus, number> & { overdue: number; total: number };

export type ReadinessState = 'on_track' | 'needs_attention' | 'at_risk';
export type FactorKind = 'good' | 'warn' | 'bad';

export interface ReadinessFactor {
  label: string;
  /** 0 or negative. */
  effect: number;
  detail: string;
  ids?: string[];
  kind: FactorKind;
}

export interface ReadinessReport {
  score: number;
  state: ReadinessState;
  label: string;
  factors: ReadinessFactor[];
  expected: number;
}

export interface LateTask {
  id: string;
  /** Milliseconds past its due time. */
  by: number;
}

export interface CriticalPathReport {
  path: string[];
  finish: Instant;
  lateBy: number;
  late: LateTask[];
}

export interface DelayMove {
  id: string;
  title: string;
  from: Instant;
  to: Instant;
  ownerId?: string | null;
}

export interface DelayPreview {
  moved: DelayMove[];
  people: string[];
}

export type ConflictKind = 'order' | 'time' | 'after' | 'load' | 'away' | 'clash' | 'dep' | 'owner';
export type ConflictLevel = 'bad' | 'warn' | 'info';

export interface PlanConflict {
  kind: ConflictKind;
  level: ConflictLevel;
  text: string;
  why: string;
  ids?: string[];
  userId?: string;
}

export interface ChecklistDue {
  task: TaskRecord;
  item: ChecklistItem;
}

export interface MyDayLists {
  overdue: TaskRecord[];
  today: TaskRecord[];
  waiting: TaskRecord[];
  progress: TaskRecord[];
  upcoming: TaskRecord[];
  completed: TaskRecord[];
  next: TaskRecord | null;
  approvals: TaskRecord[];
  checks: ChecklistDue[];
  all: TaskRecord[];
}

export interface BudgetTotals {
  total: number;
  committed: number;
  paid: number;
  outstanding: number;
  remaining: number;
}

export interface GuestCounts {
  invited: number;
  accepted: number;
  declined: number;
  maybe: number;
  waiting: number;
  heads: number;
  children: number;
  checkedIn: number;
  dietary: string[];
}

/** What `shouldPush` reads of an arrived notification. */
export interface NotificationPriority {
  prio?: string;
}
