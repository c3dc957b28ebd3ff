// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { canGoBackInApp, trackHistoryDepth } from './historyDepth';

const hashChange = () => window.dispatchEvent(new HashChangeEvent('hashchange'));

describe('history depth', () => {
  it('goes back only over entries the application made', () => {
    // Arriving straight at a task (a reload or a link from outside): nothing of ours behind it.
    history.replaceState(null, '', '#/e/ev1/task/t1');
    trackHistoryDepth();
    expect(canGoBackInApp()).toBe(false);

    // Following a link inside the application adds an entry of ours.
    history.pushState(null, '', '#/e/ev1/task/t2');
    hashChange();
    expect(canGoBackInApp()).toBe(true);

    // Going back lands on the first entry again, which keeps its mark.
    history.replaceState({ qvDepth: 0 }, '', '#/e/ev1/task/t1');
    hashChange();
    expect(canGoBackInApp()).toBe(false);
  });
});
