// A page of an area that loads on first use: drawn at once when the area has
// loaded, else a short "Loading…" in its place, or a way to try again when the
// area could not be fetched.
import type { ComponentChildren, ComponentType } from 'preact';
import { useEffect, useLayoutEffect, useState } from 'preact/hooks';
import { EmptyState } from './kit/dialogs';
import type { LazyModules } from './lazyModules';

/** Inside the event frame the page fills its pane; outside it the whole window. */
type Placement = 'inFrame' | 'alone';

function Notice(props: { placement: Placement; children: ComponentChildren }) {
  return props.placement === 'inFrame' ? (
    <EmptyState>{props.children}</EmptyState>
  ) : (
    <div class="center muted">{props.children}</div>
  );
}

function useLoaded<M>(modules: LazyModules<M>, name: string): { module?: M; failed: boolean; retry: () => void } {
  const module = modules.loaded(name);
  const [attempt, setAttempt] = useState(0);
  const [failed, setFailed] = useState(false);
  const [, arrived] = useState<M>();
  useEffect(() => {
    if (module) return;
    let live = true;
    modules.load(name).then(
      (loaded) => {
        if (live) arrived(() => loaded);
      },
      () => {
        if (live) setFailed(true);
      },
    );
    return () => {
      live = false;
    };
  }, [name, attempt]);
  const retry = () => {
    setFailed(false);
    setAttempt(attempt + 1);
  };
  return { module, failed: failed && !module, retry };
}

export function lazyAreaView<P extends object, M = unknown>(
  modules: LazyModules<M>,
  area: string,
  placement: Placement,
  pick: (module: M, props: P) => ComponentType<P> | undefined,
): ComponentType<P> {
  return function AreaView(props: P) {
    const { module, failed, retry } = useLoaded(modules, area);
    const anchor = (props as { anchor?: string }).anchor;
    // A page that arrives after the frame has drawn still scrolls to its anchor.
    useLayoutEffect(() => {
      if (module && anchor) document.getElementById(anchor)?.scrollIntoView();
    }, [!!module]);
    if (failed) {
      return (
        <Notice placement={placement}>
          <p>This page could not be loaded. Check the connection.</p>
          <button type="button" class="btn" onClick={retry}>
            Try Again
          </button>
        </Notice>
      );
    }
    const View = module && pick(module, props);
    if (!module) return <Notice placement={placement}>Loading…</Notice>;
    return View ? <View {...props} /> : <Notice placement={placement}>Page not found.</Notice>;
  };
}
