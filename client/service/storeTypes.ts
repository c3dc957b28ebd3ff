// Records of the event socket, the operations and the offline copy.
import type { EventState } from '../model';

type OpVerb = 'put' | 'patch' | 'del' | 'act';

/** One queued change, kept in the outbox and sent inside an "ops" message. */
export interface Op {
  op: OpVerb;
  /** A collection name, or "meta" for the event record and every action. */
  kind: string;
  id: string;
  data?: Record<string, unknown>;
  /** The client id: the key of the operation's acknowledgement. */
  cid: string;
  /** Patch only: the store's sequence number when the patch was made. */
  since?: number;
}

/** What a caller gives: the store completes `id`, `cid` and `since`. */
export interface OpInput {
  op: OpVerb;
  kind: string;
  id?: string;
  data?: Record<string, unknown>;
}

export interface EditConflict {
  by: string;
  field: string;
}

export interface OpResult {
  cid?: string;
  ok: boolean;
  error?: string;
  conflicts?: EditConflict[];
  id?: string;
  status?: string;
  moved?: number;
  already?: boolean;
  guest?: string;
  party?: number;
  table?: string;
  /** Made by the client when the operation was not sent at once. */
  queued?: boolean;
  /** On a queued answer only: the service's own answer, once it acknowledges the operation. */
  confirmed?: Promise<OpResult>;
}

export interface FeedEntry {
  seq: number;
  ts: number;
  kind: string;
  id: string;
  summary: string;
}

export interface NotificationRecord {
  id: string;
  type?: 'task' | 'checklist' | 'message' | 'announcement' | 'schedule' | 'approval' | 'system';
  title?: string;
  body?: string;
  ctx?: string;
  link?: string;
  prio?: 'low' | 'normal' | 'high' | 'critical';
  count?: number;
  ts?: number;
  read?: number;
}

export interface TypingEntry {
  uid: string;
  /** When this device received the typing message. */
  at: number;
}

export interface StateChange {
  kind: string;
  id: string;
  data: Record<string, unknown> & { del?: boolean };
}

export type EventSocketMessage =
  | { t: 'hello'; since: number }
  | { t: 'ops'; rid: string; ops: Op[] }
  | { t: 'read'; ids?: string[]; all?: boolean; at?: number }
  | { t: 'typing'; room: string; uid?: string }
  | {
      t: 'snap';
      state: Partial<EventState>;
      seq: number;
      feed?: FeedEntry[];
      notifs?: NotificationRecord[];
      me?: string;
      online?: string[];
    }
  | { t: 'delta'; changes?: StateChange[]; seq: number; log?: FeedEntry[] }
  | { t: 'ack'; results: OpResult[] }
  | { t: 'notif'; n: NotificationRecord }
  | { t: 'presence'; online: string[] }
  | { t: 'removed' };

export interface OfflineEventCopy {
  /** Whose copy it is: another person signed in on this device never sees it. */
  uid: string;
  state: EventState;
  seq: number;
  feed: FeedEntry[];
  notifs: NotificationRecord[];
}
