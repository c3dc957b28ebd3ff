// Long lists draw their first items, and more as the reader scrolls near
// the end: a change then re-renders and repaints dozens of rows, not thousands.
// A print, however started, gets every item.
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import type { VNode } from 'preact';
import { useBeforePrint } from './useBeforePrint';

/** How far below the view the next items are drawn, so scrolling meets drawn items. */
const AHEAD_PX = 800;

/**
 * The first items of `items`, `step` more each time the end comes near the
 * view, and the marker to place after them (null once all are drawn). Items are
 * drawn until the marker is `aheadPx` below the view. Without a way to watch
 * the view, or once printing begins, every item is drawn.
 */
export function useGrowingList<T>(
  items: readonly T[],
  step: number,
  aheadPx = AHEAD_PX,
): { shown: readonly T[]; more: VNode | null } {
  const [grown, setGrown] = useState(step);
  // Items coming or going before the last drawn one keep it the last drawn, so a
  // move within the list does not also draw one item at the end and drop another.
  const shift = useRef(0);
  const lastDrawn = useRef<{ item: T; at: number } | null>(null);
  if (lastDrawn.current) shift.current += movedBy(items, lastDrawn.current, step);
  const count = Math.max(1, grown + shift.current);
  const marker = useRef<HTMLDivElement>(null);
  const hidden = items.length > count && typeof IntersectionObserver === 'function';
  lastDrawn.current = hidden ? { item: items[count - 1], at: count - 1 } : null;
  useBeforePrint(useCallback(() => setGrown(Infinity), []));

  useEffect(() => {
    const el = marker.current;
    if (!hidden || !el) return;
    // A new observer reports at once, so one grown near the end grows again.
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting)) setGrown((n) => n + step);
      },
      { rootMargin: `${aheadPx}px ${aheadPx}px` },
    );
    observer.observe(el);
    return () => observer.disconnect();
  }, [hidden, count, step, aheadPx]);

  if (!hidden) return { shown: items, more: null };
  return {
    shown: items.slice(0, count),
    more: <div ref={marker} class="more-below" aria-hidden="true" style={{ height: '1px' }} />,
  };
}

/** How far the item last drawn at `at` has moved, looking less than a step either way (0 if it is not there). */
function movedBy<T>(items: readonly T[], last: { item: T; at: number }, step: number): number {
  for (let d = 0; d < step; d++) {
    if (items[last.at + d] === last.item) return d;
    if (d > 0 && items[last.at - d] === last.item) return -d;
  }
  return 0;
}
