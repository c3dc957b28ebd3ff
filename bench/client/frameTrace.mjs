// Where the main thread's time goes between an action in a Chromium page and the first frame
// committed after the page shows it: a trace of the renderer, summed by phase.
import { median } from '../median.mjs';

const CATEGORIES = 'devtools.timeline,disabled-by-default-devtools.timeline,blink.user_timing';
const START_MARK = 'bench-action';

/** Trace events counted in each phase; an event inside another counted one belongs to the outer. */
const PHASES = {
  script: ['EventDispatch', 'RunMicrotasks', 'FunctionCall', 'TimerFire', 'FireAnimationFrame'],
  style: ['UpdateLayoutTree'],
  layout: ['Layout'],
  paint: ['PrePaint', 'Paint', 'Layerize', 'Commit'],
};
const PHASE_OF = new Map(Object.entries(PHASES).flatMap(([phase, names]) => names.map((name) => [name, phase])));

/** The action's source with the mark the trace is cut at. */
export function markedAction(act) {
  return `performance.mark('${START_MARK}'); ${act}`;
}

/**
 * Runs `timing` (which must run an action made by `markedAction`, and answers a `timeInPage`
 * result) under a trace; answers that result with `cpu`: the main thread's CPU time in ms per
 * phase up to the end of the first commit after the page showed the change.
 */
export async function traceFrame(page, timing) {
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', (data) => events.push(...data.value));
  const complete = new Promise((done) => cdp.once('Tracing.tracingComplete', done));
  await cdp.send('Tracing.start', { categories: CATEGORIES, transferMode: 'ReportEvents' });
  let result;
  try {
    result = await timing();
  } finally {
    await cdp.send('Tracing.end');
    await complete;
    await cdp.detach();
  }
  return { ...result, cpu: phaseTimes(events, result.shown) };
}

function phaseTimes(events, shownMs) {
  const mark = events.find((e) => e.name === START_MARK);
  if (!mark) throw new Error('the trace holds no action mark');
  const main = events
    .filter((e) => e.pid === mark.pid && e.tid === mark.tid && e.ph === 'X' && e.ts >= mark.ts)
    .sort((a, b) => a.ts - b.ts);
  const commit = main.find((e) => e.name === 'Commit' && e.ts >= mark.ts + shownMs * 1000);
  const end = commit ? commit.ts + commit.dur : Infinity;
  const cpu = Object.fromEntries(Object.keys(PHASES).map((phase) => [phase, 0]));
  let outerEnd = -Infinity;
  for (const e of main) {
    const phase = PHASE_OF.get(e.name);
    if (!phase || e.ts >= end || e.ts < outerEnd) continue;
    outerEnd = e.ts + e.dur;
    cpu[phase] += (e.tdur ?? e.dur) / 1000;
  }
  return cpu;
}

/** One line for a set of `traceFrame` results: the median CPU time of each phase. */
export function phaseLine(name, results, width) {
  const phases = Object.keys(PHASES).map((phase) => `${phase} ${median(results.map((r) => r.cpu[phase])).toFixed(1)}`);
  return `  ${name.padEnd(width)} main-thread CPU ms to the frame: ${phases.join(', ')}`;
}
