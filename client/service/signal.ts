// One global change signal: views re-read what they show when it fires.
import { useLayoutEffect, useReducer, useRef } from 'preact/hooks';

const changeListeners = new Set<() => void>();
let changeCount = 0;
let notifyQueued = false;

/** Raises the change signal; however often it runs in one task, listeners wake once. */
export function notifyChange(): void {
  changeCount++;
  if (notifyQueued) return;
  notifyQueued = true;
  queueMicrotask(() => {
    notifyQueued = false;
    for (const listener of [...changeListeners]) listener();
  });
}

/** Subscribes a callback to the change signal; answers the unsubscribe. */
export function onChange(listener: () => void): () => void {
  changeListeners.add(listener);
  return () => changeListeners.delete(listener);
}

/** The selector's value; the view renders again when a change gives a value that is not identical. */
export function useStoreValue<T>(selector: () => T): T {
  const [, rerender] = useReducer((n: number) => n + 1, 0);
  const value = selector();
  const latest = useRef({ selector, value });
  latest.current = { selector, value };
  useLayoutEffect(() => {
    const check = () => {
      if (!Object.is(latest.current.selector(), latest.current.value)) rerender(undefined);
    };
    const unsubscribe = onChange(check);
    check(); // a change between render and subscription
    return unsubscribe;
  }, []);
  return value;
}

const readChangeCount = () => changeCount;

/** The number of change signals so far; the view renders again after every one. */
export function useStoreVersion(): number {
  return useStoreValue(readChangeCount);
}
