// The outbox in local storage under "qv.outbox.{eventId}", kept per signed-in user:
// one person's queued operations must never go out under another person's session.
import type { Op } from './storeTypes';

type OutboxesByUser = Record<string, Op[]>;

const OUTBOX_PREFIX = 'qv.outbox.';

function outboxKey(eventId: string): string {
  return `${OUTBOX_PREFIX}${eventId}`;
}

function isOp(value: unknown): value is Op {
  const op = value as Op;
  return (
    !!op &&
    typeof op === 'object' &&
    ['put', 'patch', 'del', 'act'].includes(op.op) &&
    typeof op.kind === 'string' &&
    typeof op.id === 'string' &&
    typeof op.cid === 'string'
  );
}

function readAll(eventId: string): OutboxesByUser {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(outboxKey(eventId)) ?? '{}');
    if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return {};
    const byUser: OutboxesByUser = {};
    for (const [uid, ops] of Object.entries(parsed)) {
      if (Array.isArray(ops)) byUser[uid] = ops.filter(isOp);
    }
    return byUser;
  } catch {
    return {};
  }
}

/** The user's queued operations for the event, oldest first; an unreadable value gives none. */
export function loadOutbox(eventId: string, uid: string): Op[] {
  return readAll(eventId)[uid] ?? [];
}

/** Stores the user's outbox, leaving other users' entries as they are. False when storage refuses it. */
export function saveOutbox(eventId: string, uid: string, ops: Op[]): boolean {
  try {
    const byUser = readAll(eventId);
    if (ops.length) byUser[uid] = ops;
    else delete byUser[uid];
    if (Object.keys(byUser).length) localStorage.setItem(outboxKey(eventId), JSON.stringify(byUser));
    else localStorage.removeItem(outboxKey(eventId));
    return true;
  } catch {
    return false;
  }
}

/** The events for which the user has queued operations. */
export function eventsWithQueuedOps(uid: string): string[] {
  const eventIds: string[] = [];
  for (let i = 0; i < localStorage.length; i++) {
    const key = localStorage.key(i);
    if (!key?.startsWith(OUTBOX_PREFIX)) continue;
    const eventId = key.slice(OUTBOX_PREFIX.length);
    if (loadOutbox(eventId, uid).length) eventIds.push(eventId);
  }
  return eventIds;
}

/** Drops the user's operations that the service acknowledged, keeping any queued since. */
export function dropAcknowledged(eventId: string, uid: string, cids: ReadonlySet<string>): void {
  saveOutbox(
    eventId,
    uid,
    loadOutbox(eventId, uid).filter((op) => !cids.has(op.cid)),
  );
}
