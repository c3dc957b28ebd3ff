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

  it('marks a new entry once its page is painted; one left before that still counts as ours', async () => {
    trackHistoryDepth();
    const painted = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 10)));
    history.pushState(null, '', '#/e/ev1/task/t3');
    hashChange();
    expect(history.state).toBeNull();
    history.pushState(null, '', '#/e/ev1/task/t4');
    hashChange();
    await painted();
    expect(history.state.qvDepth).toBeGreaterThan(0);

    // Back on the entry left unmarked.
    history.replaceState(null, '', '#/e/ev1/task/t3');
    hashChange();
    expect(canGoBackInApp()).toBe(true);
    await painted();
    expect(history.state.qvDepth).toBeGreaterThan(0);
  });
});
