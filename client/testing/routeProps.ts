// What the frame hands a page for a given address, for rendering pages alone.
import { parseRoute } from '../frame';
import type { PageProps } from '../frame';

export function routeProps(hash: string): PageProps {
  const { page, arg, anchor, query } = parseRoute(hash);
  return { page, arg, anchor, query };
}
