/**
 * The query of the location hash: the text after its first "?", up to the
 * next "?", read as URL query parameters. Empty when the hash has none.
 */
export function hashQuery(hash: string = location.hash): URLSearchParams {
  const start = hash.indexOf('?');
  if (start < 0) return new URLSearchParams();
  const rest = hash.slice(start + 1);
  const end = rest.indexOf('?');
  return new URLSearchParams(end < 0 ? rest : rest.slice(0, end));
}
