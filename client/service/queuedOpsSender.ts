// Sends the operations queued for events that are not open, so a change made offline reaches
// the service without the person opening its event again: one short socket per event.
import { newId } from '../model';
import { eventSocketUrl } from './api';
import { currentEventStore } from './openStore';
import { firstBatch } from './opBatches';
import { dropAcknowledged, eventsWithQueuedOps, loadOutbox } from './outboxStorage';
import { toastRefusal } from './refusalToasts';
import type { EventSocketMessage, OpResult } from './storeTypes';

/** The service refuses the event: no access (4003) or no such event (4004). */
const ACCESS_REFUSED_CODES = [4003, 4004];
/** A socket that gives no acknowledgement by then is given up; the operations stay queued. */
const ANSWER_WAIT_MS = 20_000;

/** Events being sent now: a second call while one is under way does not send them again. */
const inFlight = new Set<string>();
/** Events whose access was lost: their queue stays on the device and is not sent again. */
const refused = new Set<string>();

/**
 * Sends each event's queued operations of this person once: hello, the snapshot that shows the
 * socket is theirs, ops, the acknowledgement. The open event's store sends its own.
 */
export async function sendQueuedOps(uid: string): Promise<void> {
  const openEvent = currentEventStore()?.eid;
  const eventIds = eventsWithQueuedOps(uid).filter((id) => id !== openEvent && !inFlight.has(id) && !refused.has(id));
  await Promise.all(eventIds.map((eventId) => sendEventQueue(eventId, uid)));
}

function sendEventQueue(eventId: string, uid: string): Promise<void> {
  inFlight.add(eventId);
  return new Promise<void>((done) => {
    const finish = () => {
      clearTimeout(timer);
      inFlight.delete(eventId);
      done();
    };
    let ws: WebSocket;
    try {
      ws = new WebSocket(eventSocketUrl(eventId));
    } catch {
      finish();
      return;
    }
    const timer = setTimeout(() => ws.close(), ANSWER_WAIT_MS);
    const send = (message: EventSocketMessage) => ws.send(JSON.stringify(message));

    ws.onopen = () => send({ t: 'hello', since: 0 });
    ws.onmessage = (event: MessageEvent) => {
      let message: EventSocketMessage;
      try {
        message = JSON.parse(String(event.data));
      } catch {
        return;
      }
      if (message?.t === 'snap') {
        // Only the person's own session may carry their operations.
        const ops = loadOutbox(eventId, uid);
        if (message.me !== uid || !ops.length) return ws.close();
        send({ t: 'ops', rid: newId(), ops: firstBatch(ops) });
      } else if (message?.t === 'ack') {
        settle(eventId, uid, Array.isArray(message.results) ? message.results : []);
        ws.close();
      }
    };
    ws.onerror = () => ws.close();
    ws.onclose = (event: CloseEvent) => {
      if (ACCESS_REFUSED_CODES.includes(event.code)) refused.add(eventId);
      finish();
    };
  });
}

function settle(eventId: string, uid: string, results: OpResult[]): void {
  const acknowledged = new Set<string>();
  for (const result of results) {
    if (!result || typeof result.cid !== 'string') continue;
    acknowledged.add(result.cid);
    toastRefusal(result);
  }
  dropAcknowledged(eventId, uid, acknowledged);
}
