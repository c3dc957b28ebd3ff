// Timing one step in a Chromium page, from the action to the page showing it.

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
