// A clock for views whose text depends on the time of day.
import { useEffect, useState } from 'preact/hooks';

/** The run sheet and the command centre render again this often so "now" moves on by itself. */
const REFRESH_MS = 30_000;

/** Re-renders every interval, even when the event does not change. */
export function useTick(ms: number = REFRESH_MS): void {
  const [, setTick] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => setTick((n) => n + 1), ms);
    return () => clearInterval(timer);
  }, [ms]);
}
