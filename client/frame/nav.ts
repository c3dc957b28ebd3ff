// Moving between pages: links inside the open event, and the hash hook.
import { useEffect, useState } from 'preact/hooks';
import { currentEventStore } from '../service';

export function useHashRoute(): string {
  const [hash, setHash] = useState(location.hash);
  useEffect(() => {
    const onChange = () => setHash(location.hash);
    window.addEventListener('hashchange', onChange);
    onChange();
    return () => window.removeEventListener('hashchange', onChange);
  }, []);
  return hash;
}

/** A link inside the open event ("tasks?f=open", "settings#copy", "#/task/x"). */
export function eventHref(path: string): string {
  const rest = path.replace(/^#/, '').replace(/^\//, '');
  const store = currentEventStore();
  return store ? `#/e/${encodeURIComponent(store.eid)}/${rest}` : `#/${rest}`;
}

export function goTo(path: string): void {
  location.hash = eventHref(path);
}
