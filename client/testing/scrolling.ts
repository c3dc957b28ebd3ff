// Growing lists watch the view through an IntersectionObserver; tests scroll by hand.
import { act } from '@testing-library/preact';
import { vi } from 'vitest';

/** Stubs the observer; `nearEnd` tells the last one made that its marker came near the view. */
export function stubViewWatch(): { nearEnd: () => void } {
  const reports: ((entries: { isIntersecting: boolean }[]) => void)[] = [];
  vi.stubGlobal(
    'IntersectionObserver',
    class {
      constructor(report: (entries: { isIntersecting: boolean }[]) => void) {
        reports.push(report);
      }
      observe() {}
      disconnect() {}
    },
  );
  return { nearEnd: () => act(() => reports.at(-1)!([{ isIntersecting: true }])) };
}
