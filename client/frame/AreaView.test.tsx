// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from 'vitest';
import { act, cleanup, fireEvent, render } from '@testing-library/preact';
import { lazyAreaView } from './AreaView';
import { lazyModules } from './lazyModules';
import { NAV_ITEMS } from './navItems';
import { allPages, allRootRoutes } from './pages';

afterEach(cleanup);

interface Area {
  pages: Record<string, (props: { anchor?: string }) => preact.JSX.Element>;
}

const AREA: Area = {
  pages: { budget: (props) => <h1 id={props.anchor}>Budget page</h1> },
};

/** An area whose loads the test settles by hand, and the view of its page `key`. */
function areaOnHold(key = 'budget') {
  const loads: { resolve: (area: Area) => void; reject: (failure: Error) => void }[] = [];
  const loader = vi.fn(() => new Promise<Area>((resolve, reject) => loads.push({ resolve, reject })));
  const modules = lazyModules({ resources: loader });
  const View = lazyAreaView(modules, 'resources', 'inFrame', (area: Area) => area.pages[key]);
  return { loads, loader, View };
}

describe('a page whose area loads on first use', () => {
  test('shows "Loading…" until its area arrives, then the page scrolled to its anchor; a second use draws at once', async () => {
    const { loads, loader, View } = areaOnHold();
    const scrolled = vi.fn();
    Element.prototype.scrollIntoView = scrolled;
    const { getAllByText, findAllByText } = render(
      <>
        <View anchor="totals" />
        <View />
      </>,
    );
    expect(getAllByText('Loading…')).toHaveLength(2);
    expect(loader).toHaveBeenCalledTimes(1);

    act(() => loads[0]!.resolve(AREA));
    expect((await findAllByText('Budget page')).map((page) => page.id)).toEqual(['totals', '']);
    expect(scrolled).toHaveBeenCalledTimes(1);

    cleanup();
    const again = render(<View />);
    expect(again.getByText('Budget page')).toBeTruthy();
    expect(again.queryByText('Loading…')).toBeNull();
    expect(loader).toHaveBeenCalledTimes(1);
  });

  test('an area that could not be fetched offers to try again, and the next try loads it', async () => {
    const { loads, loader, View } = areaOnHold();
    const { findByText, getByRole, getByText } = render(<View />);
    act(() => loads[0]!.reject(new TypeError('Failed to fetch dynamically imported module')));
    await findByText('This page could not be loaded. Check the connection.');

    fireEvent.click(getByRole('button', { name: 'Try Again' }));
    expect(getByText('Loading…')).toBeTruthy();
    act(() => loads[1]!.resolve(AREA));
    await findByText('Budget page');
    expect(loader).toHaveBeenCalledTimes(2);
  });

  test('a key the loaded area does not know is "Page not found."', async () => {
    const { loads, View } = areaOnHold('ledger');
    const { findByText } = render(<View />);
    act(() => loads[0]!.resolve(AREA));
    await findByText('Page not found.');
  });
});

test('every navigation entry and every route outside an event is known before any area loads', () => {
  const pages = allPages();
  expect(NAV_ITEMS.filter((item) => !pages[item.key]).map((item) => item.key)).toEqual([]);
  expect(pages.task).toBeUndefined();
  expect(Object.keys(allRootRoutes()).sort()).toEqual(['account', 'home', 'join', 'newEvent', 'rsvp', 'signIn']);
});
