// A view that renders again only when its props changed (shallowly, or by the
// given test). Lists of thousands of rows rely on it. Written on the core
// library: its compatibility layer would change event handling everywhere.
import { Component } from 'preact';
import type { ComponentChildren, FunctionComponent } from 'preact';

export function memo<P extends object>(
  view: FunctionComponent<P>,
  same: (a: P, b: P) => boolean = shallowSame,
): FunctionComponent<P> {
  class Memo extends Component<P> {
    shouldComponentUpdate(next: P): boolean {
      return !same(this.props as P, next);
    }
    render(props: P): ComponentChildren {
      return view(props);
    }
  }
  return Memo as unknown as FunctionComponent<P>;
}

function shallowSame(a: object, b: object): boolean {
  const x = a as Record<string, unknown>;
  const y = b as Record<string, unknown>;
  for (const key in x) if (key !== 'children' && x[key] !== y[key]) return false;
  for (const key in y) if (!(key in x)) return false;
  return true;
}
