// How many of this application's own pages lie behind the current history
// entry. Each entry is marked with its depth when first seen, so going back
// from the drawer is done only when the entry behind it is ours: closing the
// drawer must never leave the application.
const MARK = 'qvDepth';

let depth = 0;
let installed = false;

function markOf(state: unknown): number | undefined {
  const value = (state as Record<string, unknown> | null)?.[MARK];
  return typeof value === 'number' ? value : undefined;
}

function mark(value: number): void {
  const state = history.state && typeof history.state === 'object' ? history.state : {};
  history.replaceState({ ...state, [MARK]: value }, '');
}

/**
 * Marks a new entry once the page it leads to is painted: a mark is a
 * same-document navigation of its own, costly enough to hold up that paint.
 * An entry left behind before its mark is marked deeper when met again, and
 * only whether the depth is above nought is ever asked.
 */
function markAfterPaint(value: number): void {
  const href = location.href;
  requestAnimationFrame(() =>
    setTimeout(() => {
      if (location.href === href && markOf(history.state) === undefined) mark(value);
    }),
  );
}

export function trackHistoryDepth(): void {
  if (installed || typeof window === 'undefined') return;
  installed = true;
  depth = markOf(history.state) ?? 0;
  mark(depth);
  window.addEventListener('hashchange', () => {
    const known = markOf(history.state);
    if (known !== undefined) depth = known;
    else markAfterPaint(++depth);
  });
}

/** Whether going back in history stays inside the application. */
export function canGoBackInApp(): boolean {
  return depth > 0 && history.length > 1;
}
