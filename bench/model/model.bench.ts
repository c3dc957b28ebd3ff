// Times the rules that pages recompute on every render, on synthetic events
// of 1,000 and 10,000 tasks. Prints medians and growth ratios; asserts nothing.
//   node bench/run.mjs bench/model/model.bench.ts
import {
  computeReadiness,
  criticalPath,
  findConflicts,
  liveItems,
  myDayBuckets,
  type EventState,
} from '../../client/model';
import { median } from '../median.mjs';
import { syntheticEvent } from './syntheticEvent';

const NOW = Date.UTC(2026, 5, 1, 12, 0);
const SIZES = [
  { tasks: 1_000, schedule: 300 },
  { tasks: 10_000, schedule: 3_000 },
];
/** Sizes alternate round by round, so both see the same machine load. */
const ROUNDS = 21;
/** Repetitions per timing at each size: small cases are timed in batches. */
const BATCH = [1, 1];

const RULES: [string, (state: EventState, me: string) => unknown][] = [
  ['computeReadiness', (state) => computeReadiness(state, NOW)],
  ['criticalPath', (state) => criticalPath(state, NOW)],
  ['findConflicts', (state) => findConflicts(state, NOW)],
  ['myDayBuckets', (state, me) => myDayBuckets(state, me, NOW)],
];
/** Not a rule: one bare pass over the tasks, the floor every rule stands on. */
const BASELINE: [string, (state: EventState) => unknown] = ['(one pass: liveItems)', (state) => liveItems(state.task)];

function timeMs(run: () => unknown, repeat: number): number {
  const startedAt = performance.now();
  for (let i = 0; i < repeat; i++) run();
  return (performance.now() - startedAt) / repeat;
}

/** The person with most tasks: the heaviest My Day. */
function busiestOwner(state: EventState): string {
  const counts = new Map<string, number>();
  for (const task of Object.values(state.task))
    if (task.ownerId) counts.set(task.ownerId, (counts.get(task.ownerId) ?? 0) + 1);
  return [...counts].sort((a, b) => b[1] - a[1])[0][0];
}

export default function benchModel() {
  const events = SIZES.map((size) => {
    const state = syntheticEvent(size.tasks, size.schedule, NOW);
    return { state, me: busiestOwner(state) };
  });
  const measured: [string, (state: EventState, me: string) => unknown][] = [...RULES, BASELINE];
  const samples = measured.map(() => SIZES.map(() => [] as number[]));
  for (let round = -2; round < ROUNDS; round++) {
    measured.forEach(([, rule], r) => {
      events.forEach(({ state, me }, s) => {
        const ms = timeMs(() => rule(state, me), BATCH[s]);
        if (round >= 0) samples[r][s].push(ms); // the first two rounds warm up the JIT
      });
    });
  }
  const medians = samples.map((bySize) => bySize.map(median));
  const ms = (x: number) => x.toFixed(3).padStart(10);
  const row = (name: string, [small, large]: number[]) =>
    console.log(`${name.padEnd(22)} ${ms(small)} ms     ${ms(large)} ms      ${(large / small).toFixed(2)}`);
  console.log(`${'rule'.padEnd(22)} median ${SIZES[0].tasks} tasks   median ${SIZES[1].tasks} tasks   growth`);
  RULES.forEach(([name], r) => row(name, medians[r]));
  row(
    'all four',
    SIZES.map((_, s) => RULES.reduce((sum, _rule, r) => sum + medians[r][s], 0)),
  );
  row(BASELINE[0], medians[RULES.length]);
  console.log(
    `(${SIZES[0].schedule} / ${SIZES[1].schedule} schedule items; medians of ${ROUNDS} alternating rounds after warm-up)`,
  );
}
