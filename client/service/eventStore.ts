// The live copy of one event on this device: its socket, state, outbox and offline copy.
import {
  DEFAULT_NOTIFICATION_PREFS,
  effectiveNotificationPrefs,
  newId,
  type CollectionName,
  type CollectionRecords,
  type EffectiveNotificationPrefs,
  type EventMeta,
  type EventState,
  type MemberRecord,
} from '../model';
import { alertNotification } from './alerts';
import { eventSocketUrl } from './api';
import { loadOffline, saveOffline } from './offlineDb';
import { firstBatch, OP_TOO_LARGE_TEXT, opTooLarge } from './opBatches';
import { loadOutbox, saveOutbox } from './outboxStorage';
import { toastRefusal } from './refusalToasts';
import { offlineCopyKey } from './savedEvents';
import { notifyChange } from './signal';
import { applyLocalOp, applyServerChanges, normalizeState } from './stateApply';
import type {
  EventSocketMessage,
  FeedEntry,
  NotificationRecord,
  OfflineEventCopy,
  Op,
  OpInput,
  OpResult,
  TypingEntry,
} from './storeTypes';

export type ConnectionState = 'connecting' | 'online' | 'offline';

/** The fields a patch may set: of a collection's record, or of the event record ("meta"). */
type PatchFields<K extends CollectionName | 'meta'> = Partial<
  K extends CollectionName ? CollectionRecords[K] : EventMeta
>;

const SOCKET_OPEN = 1;
/** The service refuses the event: no access (4003) or no such event (4004). */
const ACCESS_REFUSED_CODES = [4003, 4004];

const FEED_CAP = 500;
const NOTIF_CAP = 300;
const SAVED_FEED_CAP = 200;
const SAVED_NOTIF_CAP = 100;
const SAVE_DELAY_MS = 400;
/** An outbox that acknowledgements shortened is written this much later, after the frame showing the change. */
const OUTBOX_TRIM_DELAY_MS = 300;
const TYPING_MARK_MS = 4000;
const TYPING_RERENDER_MS = 4200;

const RETRY_BASE_MS = 800;
const RETRY_MAX_MS = 30_000;
const RETRY_JITTER_MS = 400;

/** The wait before reconnect attempt number `retry` (0 first), without the random part. */
function reconnectDelay(retry: number): number {
  return Math.min(RETRY_MAX_MS, RETRY_BASE_MS * 2 ** retry);
}

/** Fields given without a value never reach the outbox. */
function withoutUndefined(data: Record<string, unknown>): Record<string, unknown> {
  return Object.fromEntries(Object.entries(data).filter(([, value]) => value !== undefined));
}

function list<T>(value: unknown): T[] {
  return Array.isArray(value) ? (value as T[]) : [];
}

/** The store as views see it: they read its fields and change the event only through its operations. */
export interface EventStoreView {
  readonly eid: string;
  readonly me: string;
  readonly s: EventState | null;
  readonly recordsVersion: number;
  readonly feed: readonly FeedEntry[];
  readonly notifs: readonly NotificationRecord[];
  readonly conn: ConnectionState;
  readonly online: readonly string[];
  readonly typing: Readonly<Record<string, readonly TypingEntry[]>>;
  readonly outbox: readonly Op[];
  readonly removed: boolean;
  /** The device's saved copy of the event has been looked for, found or not. */
  readonly savedCopyChecked: boolean;
  put: EventStore['put'];
  patch: EventStore['patch'];
  del: EventStore['del'];
  act: EventStore['act'];
  ops: EventStore['ops'];
  read: EventStore['read'];
  typingIn: EventStore['typingIn'];
}

export class EventStore implements EventStoreView {
  readonly eid: string;
  me: string;
  s: EventState | null = null;
  /**
   * Counts changes to the records as views show them. The service's stamps on a
   * change already shown (its confirming delta) do not count, so a view that
   * follows this number draws once per change.
   */
  recordsVersion = 0;
  seq = 0;
  feed: FeedEntry[] = [];
  notifs: NotificationRecord[] = [];
  conn: ConnectionState = 'connecting';
  online: string[] = [];
  typing: Record<string, TypingEntry[]> = {};
  outbox: Op[];
  removed = false;
  savedCopyChecked = false;
  private ws: WebSocket | null = null;
  private retry = 0;
  private closed = false;
  private prefs: EffectiveNotificationPrefs = DEFAULT_NOTIFICATION_PREFS;
  private pending = new Map<string, (result: OpResult) => void>();
  /** The last message sent left operations for the next one. */
  private lastBatchCut = false;

  /** Set by a 4003/4004 close: no reconnect follows, not even on a kick. */
  private refused = false;
  private saveTimer: ReturnType<typeof setTimeout> | undefined;
  private outboxTrimTimer: ReturnType<typeof setTimeout> | undefined;
  private retryTimer: ReturnType<typeof setTimeout> | undefined;

  constructor(eventId: string, me: string) {
    this.eid = eventId;
    this.me = me;
    this.outbox = loadOutbox(eventId, me);
    void loadOffline<OfflineEventCopy>(offlineCopyKey(eventId)).then((copy) => this.takeOfflineCopy(copy));
    this.connect();
    if (typeof window !== 'undefined') {
      window.addEventListener('online', this.kick);
      window.addEventListener('focus', this.kick);
      window.addEventListener('pagehide', this.writeTrimmedOutbox);
    }
  }

  close(): void {
    this.closed = true;
    clearTimeout(this.retryTimer);
    this.writeTrimmedOutbox();
    this.ws?.close();
    if (typeof window !== 'undefined') {
      window.removeEventListener('online', this.kick);
      window.removeEventListener('focus', this.kick);
      window.removeEventListener('pagehide', this.writeTrimmedOutbox);
    }
  }

  /** Window "online" and "focus": connect at once when there is no live socket. */
  readonly kick = (): void => {
    if (this.closed || this.refused || this.socketLive()) return;
    this.retry = 0;
    this.connect();
  };

  // ---- connection ----

  private connect(): void {
    if (this.closed || this.refused || this.socketLive()) return;
    this.conn = 'connecting';
    notifyChange();
    let ws: WebSocket;
    try {
      ws = new WebSocket(eventSocketUrl(this.eid));
    } catch {
      this.scheduleReconnect();
      return;
    }
    this.ws = ws;
    ws.onopen = () => {
      if (ws !== this.ws) return;
      this.retry = 0;
      this.send({ t: 'hello', since: this.seq });
    };
    ws.onmessage = (event: MessageEvent) => {
      if (ws !== this.ws || this.closed) return;
      let message: unknown;
      try {
        message = JSON.parse(String(event.data));
      } catch {
        return;
      }
      if (message && typeof message === 'object') this.handleMessage(message as EventSocketMessage);
    };
    ws.onerror = () => ws.close();
    ws.onclose = (event: CloseEvent) => {
      if (ws !== this.ws) return;
      this.conn = 'offline';
      notifyChange();
      if (ACCESS_REFUSED_CODES.includes(event.code)) {
        this.refused = true;
        this.removed = true;
        notifyChange();
        return;
      }
      this.scheduleReconnect();
    };
  }

  private scheduleReconnect(): void {
    if (this.closed) return;
    const delay = reconnectDelay(this.retry) + Math.random() * RETRY_JITTER_MS;
    this.retry++;
    clearTimeout(this.retryTimer);
    this.retryTimer = setTimeout(() => this.connect(), delay);
  }

  /** The current socket is open or still connecting. */
  private socketLive(): boolean {
    return !!this.ws && this.ws.readyState <= SOCKET_OPEN;
  }

  private socketOpen(): boolean {
    return this.ws?.readyState === SOCKET_OPEN;
  }

  private send(message: EventSocketMessage): void {
    if (this.socketOpen()) this.ws!.send(JSON.stringify(message));
  }

  // ---- messages from the service ----

  private handleMessage(message: EventSocketMessage): void {
    switch (message.t) {
      case 'snap':
        return this.takeSnapshot(message);
      case 'delta':
        return this.takeDelta(message);
      case 'ack':
        return this.settle(list<OpResult>(message.results));
      case 'notif':
        return this.takeNotification(message.n);
      case 'read':
        return this.takeReadMarks(message);
      case 'presence':
        this.online = list(message.online);
        return notifyChange();
      case 'typing':
        return this.takeTyping(message.room, message.uid);
      case 'removed':
        this.removed = true;
        return notifyChange();
    }
  }

  private takeSnapshot(message: Extract<EventSocketMessage, { t: 'snap' }>): void {
    const state = normalizeState(message.state);
    if (!state) return;
    if (typeof message.me === 'string' && message.me && message.me !== this.me) this.switchUser(message.me);
    this.s = state;
    this.recordsVersion++;
    this.seq = typeof message.seq === 'number' ? message.seq : 0;
    this.feed = list(message.feed);
    this.notifs = list(message.notifs);
    this.online = list(message.online);
    const myPrefs = (state.member[this.me] as MemberRecord | undefined)?.prefs;
    this.prefs = effectiveNotificationPrefs(myPrefs);
    this.conn = 'online';
    notifyChange();
    this.scheduleSave();
    if (this.outbox.length) {
      this.replayOutbox();
      this.flush();
    }
  }

  /** The socket's session belongs to someone else than the store was opened for: only their own queue may go out. */
  private switchUser(me: string): void {
    this.writeTrimmedOutbox();
    this.me = me;
    this.outbox = loadOutbox(this.eid, me);
    this.pending.clear();
  }

  private takeDelta(message: Extract<EventSocketMessage, { t: 'delta' }>): void {
    if (!this.s) return;
    const { state, shown } = applyServerChanges(this.s, list(message.changes));
    this.s = state;
    if (shown) this.recordsVersion++;
    if (typeof message.seq === 'number') this.seq = message.seq;
    const log = list<FeedEntry>(message.log);
    if (log.length) this.feed = [...log].reverse().concat(this.feed).slice(0, FEED_CAP);
    this.replayOutbox();
    notifyChange();
    this.scheduleSave();
  }

  private takeNotification(n: NotificationRecord | undefined): void {
    if (!n || typeof n !== 'object' || typeof n.id !== 'string') return;
    this.notifs = [n, ...this.notifs.filter((old) => old.id !== n.id)].slice(0, NOTIF_CAP);
    notifyChange();
    alertNotification(n, this.prefs, this.s, this.eid);
  }

  private takeReadMarks(message: Extract<EventSocketMessage, { t: 'read' }>): void {
    const ids = new Set(list<string>(message.ids));
    const at = message.at ?? Date.now();
    this.notifs = this.notifs.map((n) => (message.all === true || ids.has(n.id) ? { ...n, read: at } : n));
    notifyChange();
  }

  private takeTyping(room: string, uid: string | undefined): void {
    if (typeof room !== 'string' || typeof uid !== 'string') return;
    const now = Date.now();
    const marks = (this.typing[room] ?? []).filter((mark) => mark.uid !== uid && now - mark.at < TYPING_MARK_MS);
    marks.push({ uid, at: now });
    this.typing[room] = marks;
    notifyChange();
    setTimeout(notifyChange, TYPING_RERENDER_MS);
  }

  // ---- the offline copy ----

  private takeOfflineCopy(copy: OfflineEventCopy | null | undefined): void {
    this.savedCopyChecked = true;
    notifyChange();
    if (this.s || !copy || typeof copy !== 'object' || copy.uid !== this.me) return;
    const state = normalizeState(copy.state);
    if (!state) return;
    this.s = state;
    this.recordsVersion++;
    this.seq = typeof copy.seq === 'number' ? copy.seq : 0;
    this.feed = list(copy.feed);
    this.notifs = list(copy.notifs);
    this.replayOutbox();
    notifyChange();
  }

  private scheduleSave(): void {
    clearTimeout(this.saveTimer);
    this.saveTimer = setTimeout(() => {
      const copy: OfflineEventCopy = {
        uid: this.me,
        state: this.s!,
        seq: this.seq,
        feed: this.feed.slice(0, SAVED_FEED_CAP),
        notifs: this.notifs.slice(0, SAVED_NOTIF_CAP),
      };
      saveOffline(offlineCopyKey(this.eid), copy);
    }, SAVE_DELAY_MS);
  }

  // ---- operations ----

  /** Applies the operations at once, queues them and sends them; answers one result each. */
  ops(inputs: OpInput[]): Promise<OpResult[]> {
    const made: Op[] = inputs.map((input) => ({
      op: input.op,
      kind: input.kind,
      id: input.id || newId(input.kind.slice(0, 2)),
      ...(input.data ? { data: withoutUndefined(input.data) } : {}),
      cid: newId('c'),
      ...(input.op === 'patch' ? { since: this.seq } : {}),
    }));
    // An operation no message can carry is refused here: queued, it would close the socket each time it went out.
    const tooLarge = new Set(made.filter(opTooLarge));
    const queued = made.filter((op) => !tooLarge.has(op));
    for (const op of queued) this.applyLocal(op, false);
    if (queued.length) {
      this.outbox.push(...queued);
      this.persistOutbox();
    }
    notifyChange();
    const answers = made.map((op) => {
      if (tooLarge.has(op)) {
        const refused: OpResult = { cid: op.cid, ok: false, error: OP_TOO_LARGE_TEXT };
        toastRefusal(refused);
        return Promise.resolve(refused);
      }
      const confirmed = new Promise<OpResult>((resolve) => this.pending.set(op.cid, resolve));
      // Offline the caller hears at once that the change waits, and the service's verdict later.
      return this.conn === 'online'
        ? confirmed
        : Promise.resolve<OpResult>({ ok: true, queued: true, id: op.id, confirmed });
    });
    this.flush();
    return Promise.all(answers);
  }

  async op(input: OpInput): Promise<OpResult> {
    const [result] = await this.ops([input]);
    return result;
  }

  /** A new record, or a whole replacement; without an id one is made. */
  async put<K extends CollectionName>(
    kind: K,
    record: Partial<CollectionRecords[K]>,
  ): Promise<OpResult & { id: string }> {
    const id = typeof record.id === 'string' && record.id ? record.id : newId(kind.slice(0, 2));
    const result = await this.op({ op: 'put', kind, id, data: { ...record, id } });
    return { ...result, id: result.id || id };
  }

  patch<K extends CollectionName | 'meta'>(kind: K, id: string, fields: PatchFields<K>): Promise<OpResult> {
    return this.op({ op: 'patch', kind, id, data: fields as Record<string, unknown> });
  }

  del(kind: CollectionName, id: string): Promise<OpResult> {
    return this.op({ op: 'del', kind, id });
  }

  act(name: string, id: string, args: Record<string, unknown> = {}): Promise<OpResult> {
    return this.op({ op: 'act', kind: 'meta', id, data: { name, ...args } });
  }

  /** Sends the outbox, as much as the service answers at once, when the service has given this socket its snapshot. */
  flush(): void {
    if (this.conn !== 'online' || !this.socketOpen() || !this.outbox.length) return;
    const batch = firstBatch(this.outbox);
    this.lastBatchCut = batch.length < this.outbox.length;
    this.send({ t: 'ops', rid: newId(), ops: batch });
  }

  /** My unacknowledged operations again over the state, without a change signal. */
  replayOutbox(): void {
    for (const op of this.outbox) this.applyLocal(op, true);
  }

  /** Marks my notifications read: all, or those named. */
  read(ids: string[], all = false): void {
    const named = new Set(ids);
    const now = Date.now();
    this.notifs = this.notifs.map((n) => (n.read || !(all || named.has(n.id)) ? n : { ...n, read: now }));
    notifyChange();
    this.send(all ? { t: 'read', all } : { t: 'read', ids, all });
  }

  typingIn(room: string): void {
    this.send({ t: 'typing', room });
  }

  private applyLocal(op: Op, quiet: boolean): void {
    if (!this.s) return;
    const next = applyLocalOp(this.s, op, this.me, Date.now());
    if (next === this.s) return;
    this.s = next;
    if (quiet) return;
    this.recordsVersion++;
    notifyChange();
  }

  /** Writes the outbox now, with any acknowledgement not written yet. */
  private persistOutbox(): void {
    clearTimeout(this.outboxTrimTimer);
    this.outboxTrimTimer = undefined;
    // Storage that refuses the write leaves the operation in memory; it is still sent.
    saveOutbox(this.eid, this.me, this.outbox);
    notifyChange();
  }

  /**
   * Writes an outbox that only lost acknowledged operations a little later, or with the next change.
   * A reload meanwhile sends them again, which the service answers from memory without applying
   * them twice; a new operation, which nothing else keeps, is written at once.
   */
  private persistOutboxSoon(): void {
    this.outboxTrimTimer ??= setTimeout(() => this.persistOutbox(), OUTBOX_TRIM_DELAY_MS);
  }

  /** The page goes away, the store closes or the user changes: a pending write happens now. */
  private readonly writeTrimmedOutbox = (): void => {
    if (this.outboxTrimTimer !== undefined) this.persistOutbox();
  };

  private settle(results: OpResult[]): void {
    const acknowledged = new Set<string>();
    let resync = false;
    for (const result of results) {
      if (!result || typeof result.cid !== 'string') continue;
      acknowledged.add(result.cid);
      // A refusal of any form leaves a rejected local change on screen until a fresh snapshot.
      if (toastRefusal(result)) resync = true;
      this.pending.get(result.cid)?.(result);
      this.pending.delete(result.cid);
    }
    const waiting = this.outbox.length;
    this.outbox = this.outbox.filter((op) => !acknowledged.has(op.cid));
    this.persistOutboxSoon();
    notifyChange();
    if (resync) this.send({ t: 'hello', since: this.seq });
    // What a long batch left unsent goes next; each round answers some, so this ends.
    if (this.lastBatchCut && this.outbox.length < waiting) this.flush();
  }
}
