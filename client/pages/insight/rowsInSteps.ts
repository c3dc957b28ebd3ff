// A long printable table shows its first rows at once and the rest over the
// next moments, so the page appears quickly yet is soon whole; nothing waits
// for scrolling. A print, however started, gets every row first.
import { useCallback, useEffect, useState } from 'preact/hooks';
import { useBeforePrint } from '../../frame';

/**
 * The rows to draw now: the `first`, twice as many after each drawn step (each
 * step draws the table again), and all of them from the moment `all` is set or
 * printing begins.
 */
export function useRowsInSteps<T>(rows: readonly T[], first: number, all = false): readonly T[] {
  const [count, setCount] = useState(first);
  const drawAll = useCallback(() => setCount(Infinity), []);
  const whole = all || count >= rows.length;

  useEffect(() => {
    if (all) setCount(Infinity);
  }, [all]);

  useEffect(() => {
    if (whole) return;
    const next = setTimeout(() => setCount((n) => 2 * n), 0);
    return () => clearTimeout(next);
  }, [whole, count]);

  useBeforePrint(drawAll);

  return whole ? rows : rows.slice(0, count);
}
