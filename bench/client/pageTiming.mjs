// Timing steps in a Chromium page, from the action to the page showing it and to the next painted
// frame, and the lines the client benchmarks print for such timings.
import { median } from '../median.mjs';

/**
 * In the page: run `act`, note when the page shows the result (`done` holds
 * after a DOM change) and when the next frame after that has been painted.
 */
export function timeInPage(page, act, done) {
  return page.evaluate(
    ([actSrc, doneSrc]) =>
      new Promise((resolve) => {
        const act = new Function(actSrc);
        const done = new Function(`return (${doneSrc})`);
        const t0 = performance.now();
        const painted = (shown) =>
          requestAnimationFrame(() => setTimeout(() => resolve({ shown, painted: performance.now() - t0 })));
        const observer = new MutationObserver(() => {
          if (!done()) return;
          observer.disconnect();
          painted(performance.now() - t0);
        });
        observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
        act();
      }),
    [act, done],
  );
}

/**
 * In the page: change the hash, then wait until `ready` (an expression) holds; answers the time
 * in ms until the next painted frame.
 */
export function timeRoute(page, hash, ready) {
  return page.evaluate(
    ([to, test]) =>
      new Promise((resolve) => {
        const done = new Function(`return (${test})`);
        const t0 = performance.now();
        location.hash = to;
        const check = () =>
          done()
            ? requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0)))
            : requestAnimationFrame(check);
        check();
      }),
    [hash, ready],
  );
}

/** A set of timings in ms as its median followed by every run. */
export function medianAndRuns(times) {
  return `median ${median(times).toFixed(1)} ms (runs: ${times.map((t) => t.toFixed(1)).join(', ')})`;
}

/** One line for a set of `timeInPage` results: the median time to show and the median time to paint. */
export function shownPaintedLine(name, results, width) {
  const of = (key) => `median ${median(results.map((r) => r[key])).toFixed(1)} ms`;
  return `  ${name.padEnd(width)} shown ${of('shown')}, painted ${of('painted')}`;
}
