// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from 'vitest';
import { render, act, cleanup } from '@testing-library/preact';
import { notifyChange, onChange, useStoreValue, useStoreVersion } from './signal';
import { toast, toastList } from './toasts';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('the change signal', () => {
  test('ten calls in one handler wake a listener once, including one that subscribed before the wake-up ran', async () => {
    const early = vi.fn();
    const late = vi.fn();
    const stopEarly = onChange(early);
    for (let i = 0; i < 10; i++) notifyChange();
    const stopLate = onChange(late);
    await Promise.resolve();
    expect(early).toHaveBeenCalledTimes(1);
    expect(late).toHaveBeenCalledTimes(1);
    stopEarly();
    stopLate();
  });

  test('a view renders again only when its selected value changes identity, and after every signal for the version', async () => {
    const store = { state: { n: 1 } };
    let valueRenders = 0;
    let versionRenders = 0;
    function Value() {
      valueRenders++;
      return <b>{useStoreValue(() => store.state).n}</b>;
    }
    function Version() {
      versionRenders++;
      useStoreVersion();
      return null;
    }
    const view = render(
      <>
        <Value />
        <Version />
      </>,
    );
    await act(async () => notifyChange()); // same record: the value view stays
    expect([valueRenders, versionRenders]).toEqual([1, 2]);
    await act(async () => {
      store.state = { n: 2 };
      notifyChange();
    });
    expect(view.container.textContent).toBe('2');
    expect([valueRenders, versionRenders]).toEqual([2, 3]);
  });
});

describe('toasts', () => {
  test('a bad toast stays 7 s, others 4 s, and they leave in the order of their timers', async () => {
    vi.useFakeTimers();
    toast('Saved.', 'ok');
    toast('Not saved.', 'bad');
    toast('Linked.', 'info', 'task/ta1');
    expect(toastList.map((t) => t.text)).toEqual(['Saved.', 'Not saved.', 'Linked.']);
    expect(toastList[2]).toMatchObject({ kind: 'info', link: 'task/ta1' });
    expect(toastList[0].link).toBeUndefined();
    vi.advanceTimersByTime(4000);
    expect(toastList.map((t) => t.text)).toEqual(['Not saved.']);
    vi.advanceTimersByTime(2999);
    expect(toastList).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(toastList).toHaveLength(0);
  });
});
