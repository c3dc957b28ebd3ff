// Cost of the live store's two hot paths at 1,000 and 10,000 tasks, with 20 of my
// operations still waiting for their acknowledgement: one delta (apply, outbox
// replay, change signal) and one snapshot (parse, replace, replay, resend).
import { performance } from 'node:perf_hooks';
import { EventStore } from '../../client/service';
import { median } from '../median.mjs';

const OUTBOX_SIZE = 20;

/** A socket that never leaves the process: it only counts what the store sends. */
class SilentSocket {
  static latest: SilentSocket;
  readyState = 0;
  framesSent = 0;
  onopen: (() => void) | null = null;
  onmessage: ((event: { data: string }) => void) | null = null;
  onclose: ((event: { code: number }) => void) | null = null;
  onerror: (() => void) | null = null;
  constructor() {
    SilentSocket.latest = this;
  }
  send(): void {
    this.framesSent++;
  }
  close(): void {
    this.readyState = 3;
  }
  open(): void {
    this.readyState = 1;
    this.onopen?.();
  }
  receive(frame: string): void {
    this.onmessage?.({ data: frame });
  }
}

/** The page's local storage, kept in memory: the outbox is written to it on every change. */
class MemoryStorage {
  private items = new Map<string, string>();
  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    this.items.set(key, String(value));
  }
  removeItem(key: string): void {
    this.items.delete(key);
  }
}

function snapshotFrame(tasks: number): string {
  const task: Record<string, object> = {};
  for (let i = 0; i < tasks; i++) {
    task[`ta${i}`] = {
      id: `ta${i}`,
      title: `Task ${i}`,
      status: i % 3 ? 'todo' : 'in_progress',
      ownerId: `us${i % 40}`,
      due: 1_780_000_000_000 + i * 60_000,
      checklist: [{ id: `c${i}`, text: 'Check', done: false }],
      ts: 1_770_000_000_000,
      by: 'usA',
    };
  }
  const member: Record<string, object> = {};
  for (let i = 0; i < 40; i++)
    member[`us${i}`] = { id: `us${i}`, userId: `us${i}`, role: 'member', name: `Person ${i}` };
  member.usA = { id: 'usA', userId: 'usA', role: 'admin', name: 'Me' };
  const feed = Array.from({ length: 500 }, (_, i) => ({
    seq: 500 - i,
    ts: 0,
    kind: 'task',
    id: 'ta1',
    summary: 'changed',
  }));
  return JSON.stringify({
    t: 'snap',
    seq: 1000,
    me: 'usA',
    online: ['usA'],
    feed,
    notifs: [],
    state: { meta: { id: 'ev1', title: 'Bench', start: 0, end: 0 }, task, member },
  });
}

function deltaFrame(tasks: number, round: number): string {
  const id = `ta${(round * 7919) % tasks}`;
  return JSON.stringify({
    t: 'delta',
    seq: 1001 + round,
    changes: [
      { kind: 'task', id, data: { id, title: `Task renamed ${round}`, status: 'in_progress', ownerId: 'us3' } },
    ],
    log: [{ seq: 1001 + round, ts: 0, kind: 'task', id, summary: 'Task renamed' }],
  });
}

function time(run: () => void): number {
  const start = performance.now();
  run();
  return performance.now() - start;
}

interface Figures {
  tasks: number;
  delta: number;
  snapshot: number;
}

function measure(tasks: number): Figures {
  const store = new EventStore(`ev${tasks}`, 'usA');
  const socket = SilentSocket.latest;
  socket.open();
  const snap = snapshotFrame(tasks);
  socket.receive(snap);
  for (let i = 0; i < OUTBOX_SIZE; i++) void store.patch('task', `ta${(i * 31) % tasks}`, { title: `Mine ${i}` });
  if (store.outbox.length !== OUTBOX_SIZE) throw new Error('outbox not filled');

  const deltas = Array.from({ length: 600 }, (_, round) => deltaFrame(tasks, round));
  for (let i = 0; i < 100; i++) socket.receive(deltas[i]); // warm-up
  const deltaTimes = deltas.slice(100).map((frame) => time(() => socket.receive(frame)));

  for (let i = 0; i < 3; i++) socket.receive(snap); // warm-up
  const snapTimes = Array.from({ length: 25 }, () => time(() => socket.receive(snap)));
  store.close();
  return { tasks, delta: median(deltaTimes), snapshot: median(snapTimes) };
}

export default async function run(): Promise<void> {
  Object.assign(globalThis, {
    WebSocket: SilentSocket,
    localStorage: new MemoryStorage(),
    location: new URL('http://127.0.0.1:8787/'),
  });
  const small = measure(1000);
  const large = measure(10_000);
  const ms = (value: number) => `${value.toFixed(3)} ms`;
  console.log(`live store, outbox of ${OUTBOX_SIZE} operations (medians)`);
  for (const row of [small, large]) {
    console.log(
      `  ${String(row.tasks).padStart(6)} tasks: one delta ${ms(row.delta)}, one snapshot ${ms(row.snapshot)}`,
    );
  }
  console.log(
    `  growth 1,000 -> 10,000: delta x${(large.delta / small.delta).toFixed(2)}, snapshot x${(large.snapshot / small.snapshot).toFixed(2)}`,
  );
  console.log(`  goals: delta under 2 ms at 10,000 tasks (${large.delta < 2 ? 'met' : 'missed'}), growth at most 12`);
}
