// Reading the location hash. The whole navigation lives in the hash, so the
// same addresses work in the desktop window and in a browser.

export interface Route {
  /** The first segment: "e", "new", "account", "rsvp", "signin", "join" or anything else. */
  first: string;
  segments: string[];
  /** Event routes: the event id, page key, page argument and anchor. */
  eventId: string;
  page: string;
  arg: string;
  anchor: string;
  /** The parameters after the first "?", read once here and handed to the page. */
  query: URLSearchParams;
}

/** The text after the first "?" up to the next "?", as URL query parameters. */
function parseQuery(text: string): URLSearchParams {
  const end = text.indexOf('?');
  return new URLSearchParams(end < 0 ? text : text.slice(0, end));
}

export function parseRoute(hash: string): Route {
  let path = hash.replace(/^#/, '').replace(/^\//, '');
  const q = path.indexOf('?');
  const query = parseQuery(q >= 0 ? path.slice(q + 1) : '');
  if (q >= 0) path = path.slice(0, q);
  const segments = path.split('/');
  const [first = '', eventId = '', key = ''] = segments;
  const cut = key.indexOf('#');
  return {
    first,
    segments,
    eventId,
    page: cut >= 0 ? key.slice(0, cut) : key,
    anchor: cut >= 0 ? key.slice(cut + 1) : '',
    arg: segments.slice(3).join('/'),
    query,
  };
}
