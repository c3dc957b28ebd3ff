// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render } from '@testing-library/preact';
import { useGrowingList } from './growingList';

const ITEMS = Array.from({ length: 50 }, (_, i) => `item ${i}`);

function List(props: { items: readonly string[]; aheadPx?: number }) {
  const { shown, more } = useGrowingList(props.items, 20, props.aheadPx);
  return (
    <ul>
      {shown.map((item) => (
        <li key={item}>{item}</li>
      ))}
      {more}
    </ul>
  );
}

/** An observer the test drives: `near` reports the watched marker as near the view. */
function fakeObserver() {
  const watching: { report: (entries: { isIntersecting: boolean }[]) => void; el?: Element; margin?: string }[] = [];
  class FakeObserver {
    private readonly entry: (typeof watching)[number];
    constructor(report: (entries: { isIntersecting: boolean }[]) => void, options?: IntersectionObserverInit) {
      this.entry = { report, margin: options?.rootMargin };
    }
    observe(el: Element) {
      this.entry.el = el;
      watching.push(this.entry);
    }
    disconnect() {
      watching.splice(watching.indexOf(this.entry), 1);
    }
  }
  vi.stubGlobal('IntersectionObserver', FakeObserver);
  return {
    near: () => act(() => watching.forEach((w) => w.report([{ isIntersecting: true }]))),
    watched: () => watching.length,
    margins: () => watching.map((w) => w.margin),
  };
}

const drawn = () => document.querySelectorAll('li').length;
const drawnTexts = () => [...document.querySelectorAll('li')].map((li) => li.textContent);

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('growing list', () => {
  it('draws a step at a time as its end comes near the view, then drops the marker', () => {
    const observer = fakeObserver();
    render(<List items={ITEMS} />);
    expect(drawn()).toBe(20);
    observer.near();
    expect(drawn()).toBe(40);
    observer.near();
    expect(drawn()).toBe(50);
    expect(document.querySelector('.more-below')).toBeNull();
    expect(observer.watched()).toBe(0);
  });

  it('watches for the end as far below the view as the list asks, 800 px unless told', () => {
    const observer = fakeObserver();
    const { rerender } = render(<List items={ITEMS} />);
    expect(observer.margins()).toEqual(['800px 800px']);
    rerender(<List items={ITEMS} aheadPx={200} />);
    expect(observer.margins()).toEqual(['200px 200px']);
  });

  it('keeps the last drawn item last when items come or go before it, and grows on from there', () => {
    const observer = fakeObserver();
    const { rerender } = render(<List items={ITEMS} />);
    // One item leaves the top: nothing is pulled in at the end.
    const withoutFirst = ITEMS.slice(1);
    rerender(<List items={withoutFirst} />);
    expect(drawnTexts()).toEqual(ITEMS.slice(1, 20));
    // Two come in at the top: nothing is dropped at the end.
    const withNew = ['new a', 'new b', ...withoutFirst];
    rerender(<List items={withNew} />);
    expect(drawnTexts()).toEqual(['new a', 'new b', ...ITEMS.slice(1, 20)]);
    observer.near();
    expect(drawnTexts()).toEqual(withNew.slice(0, 41));
    // A wholly new order (another filter or sort) draws as many as before, from its start.
    const reversed = [...ITEMS].reverse();
    rerender(<List items={reversed} />);
    expect(drawnTexts()).toEqual(reversed.slice(0, 41));
  });

  it('draws every item once a print begins', () => {
    const observer = fakeObserver();
    render(<List items={ITEMS} />);
    act(() => void fireEvent(window, new Event('beforeprint')));
    expect(drawn()).toBe(50);
    expect(document.querySelector('.more-below')).toBeNull();
    expect(observer.watched()).toBe(0);
  });

  it('draws every item when the view cannot be watched, and short lists whole', () => {
    vi.stubGlobal('IntersectionObserver', undefined);
    const { unmount } = render(<List items={ITEMS} />);
    expect(drawn()).toBe(50);
    unmount();
    fakeObserver();
    render(<List items={ITEMS.slice(0, 5)} />);
    expect(drawn()).toBe(5);
    expect(document.querySelector('.more-below')).toBeNull();
  });
});
