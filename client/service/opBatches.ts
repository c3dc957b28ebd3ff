// How the outbox is cut into socket messages the service takes: it answers at most
// OPS_PER_MESSAGE operations of one message and closes a socket whose message is over
// 8 MiB, so a batch is bounded by both.
import type { Op } from './storeTypes';

export const OPS_PER_MESSAGE = 1000;
/** Room left under the service's 8 MiB message limit for the message around the operations. */
export const BATCH_BYTES = 8 * 1024 * 1024 - 64 * 1024;

export const OP_TOO_LARGE_TEXT = 'Not saved: this change is too large to send (over 8 MB). Shorten it and try again.';

const encoder = new TextEncoder();

export function opBytes(op: Op): number {
  return encoder.encode(JSON.stringify(op)).length;
}

/** An operation that no message can carry: sending it would close the socket each time. */
export function opTooLarge(op: Op): boolean {
  return opBytes(op) > BATCH_BYTES;
}

/** The operations at the queue's head that one message carries (at least one). */
export function firstBatch(ops: readonly Op[]): Op[] {
  let bytes = 0;
  let count = 0;
  while (count < ops.length && count < OPS_PER_MESSAGE) {
    bytes += opBytes(ops[count]) + 1;
    if (count > 0 && bytes > BATCH_BYTES) break;
    count++;
  }
  return ops.slice(0, count);
}
