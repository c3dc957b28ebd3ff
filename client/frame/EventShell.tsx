// The frame around every page of one event: side navigation or bottom bar,
// connection state, access loss, and the page the route names.
import type { ComponentType } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { countdownLabel, eventPhase, formatDateTime, ROLE_LABELS } from '../model';
import type { EventState, MemberRecord } from '../model';
import { openEventStore, useStoreValue } from '../service';
import type { EventStoreView } from '../service';
import { MakerButton } from './about/Maker';
import { ConnectionPill, connectionText } from './ConnectionPill';
import { EmptyState, useEscape } from './kit/dialogs';
import { Icon } from './kit/icons';
import { useTick } from './kit/useTick';
import { activeNavKey, BOTTOM_NAV_ITEMS, navIconName, visibleNavItems } from './navItems';
import type { NavItem } from './navItems';
import { memo } from './kit/memo';
import { lookupPage } from './pageTable';
import type { PageProps, PageTable } from './pageTable';

interface EventShellProps {
  eventId: string;
  user: { id: string };
  page: string;
  arg: string;
  anchor?: string;
  query: URLSearchParams;
  /** The page switch's table, by page key. */
  pages: PageTable;
}

const BOTTOM_KEYS = new Set(BOTTOM_NAV_ITEMS.map((b) => b.key));

function unreadCount(store: EventStoreView): number {
  return store.notifs.filter((n) => !n.read).length;
}

/**
 * Draws the frame again only when something it shows changes: a change to a
 * task, an acknowledgement or presence leaves its sixty-odd links alone.
 */
function useFrameFacts(store: EventStoreView): void {
  useStoreValue(() => store.removed);
  useStoreValue(() => store.savedCopyChecked);
  // Waiting changes show only offline, so my change and its acknowledgement online draw nothing.
  useStoreValue(() => connectionText(store.conn, store.outbox.length));
  useStoreValue(() => unreadCount(store));
  useStoreValue(() => store.s?.meta);
  useStoreValue(() => store.s?.member[store.me]);
}

// The page draws for its route and for what it follows itself, not when the frame does.
const RoutedPage = memo(function RoutedPage(props: PageProps & { view: ComponentType<PageProps> }) {
  const { view: Page, ...pageProps } = props;
  return <Page {...pageProps} />;
});

function Badge(props: { n: number }) {
  return props.n > 0 ? <span class="badge">{props.n}</span> : null;
}

export function EventShell(props: EventShellProps) {
  const store = openEventStore(props.eventId, props.user.id);
  useFrameFacts(store);
  const state = store.s;
  const [moreOpen, setMoreOpen] = useState(false);

  useEffect(() => {
    setMoreOpen(false);
    window.scrollTo(0, 0);
  }, [props.page]);

  const ready = !store.removed && !!state?.meta;
  useEffect(() => {
    if (!ready || !props.anchor) return;
    document.getElementById(props.anchor)?.scrollIntoView();
  }, [ready, props.page, props.anchor]);

  if (store.removed) {
    return (
      <div class="center">
        <div class="card col" style={{ maxWidth: '420px' }}>
          <h2>You No Longer Have Access</h2>
          <p class="muted" style={{ margin: 0 }}>
            This event was deleted, or you were removed from it.
          </p>
          <div>
            <a class="btn pri" href="#/">
              My Events
            </a>
          </div>
        </div>
      </div>
    );
  }
  if (!state?.meta) {
    return (
      <div class="center muted">
        {store.conn === 'offline' && store.savedCopyChecked
          ? 'You are offline and this event is not saved on this device yet.'
          : 'Opening event…'}
      </div>
    );
  }

  const me: MemberRecord | undefined = state.member[store.me];
  const items = visibleNavItems(me);
  const active = activeNavKey(props.page);
  const unread = unreadCount(store);
  const base = `#/e/${encodeURIComponent(props.eventId)}/`;
  const Page = lookupPage(props.pages, props.page);

  return (
    <div class="shell">
      <SkipLink />
      <nav class="side" aria-label="Event navigation">
        <a class="brand" href="#/">
          <img src="/quorvel-mark.svg" alt="" width={64} height={64} />
          <span>
            <b>Quorvel</b>
            <br />
            <small>by Halvenor</small>
          </span>
        </a>
        <EventCard s={state} />
        {items.map((item) => (
          <NavLink key={item.key} item={item} href={base + item.key} on={item.key === active} unread={unread} />
        ))}
        <a class="nav" href="#/">
          <span class="ic">
            <Icon name="back" />
          </span>
          All My Events
        </a>
        <MakerButton />
      </nav>
      <main class="main" id="main" tabIndex={-1}>
        <div class="row no-print" style={{ marginBottom: '10px' }}>
          <span class="small muted grow">
            {`${state.meta.title} · ${me?.role ? (ROLE_LABELS[me.role] ?? '') : ''}`}
          </span>
          <ConnectionPill conn={store.conn} waiting={store.outbox.length} />
          <a class="btn ghost sm" href={`${base}notifications`} aria-label={`Notifications, ${unread} unread`}>
            <Icon name="notifications" size={18} />
            <Badge n={unread} />
          </a>
        </div>
        {Page ? (
          <RoutedPage view={Page} page={props.page} arg={props.arg} anchor={props.anchor ?? ''} query={props.query} />
        ) : (
          <EmptyState>Page not found.</EmptyState>
        )}
      </main>
      <nav class="bottom" aria-label="Main">
        {BOTTOM_NAV_ITEMS.map((b) => {
          const on = b.key === active && !moreOpen;
          return (
            <a key={b.key} href={base + b.key} class={on ? 'on' : undefined} aria-current={on ? 'page' : undefined}>
              <span class="ic">
                <Icon name={b.icon} size={22} />
              </span>
              {b.label}
            </a>
          );
        })}
        <button
          type="button"
          class={moreOpen ? 'on' : undefined}
          aria-expanded={moreOpen}
          onClick={() => setMoreOpen(!moreOpen)}
        >
          <span class="ic">
            <Icon name="more" size={22} />
          </span>
          More
          <Badge n={unread} />
        </button>
      </nav>
      {moreOpen && (
        <MoreSheet
          items={items.filter((i) => !BOTTOM_KEYS.has(i.key))}
          base={base}
          unread={unread}
          onClose={() => setMoreOpen(false)}
        />
      )}
    </div>
  );
}

// The first stop of the Tab key, past the navigation. The route lives in the
// address's hash, so the link moves focus itself instead of changing the hash.
function SkipLink() {
  return (
    <a
      class="skip"
      href="#main"
      onClick={(e) => {
        e.preventDefault();
        document.getElementById('main')?.focus();
      }}
    >
      Skip to content
    </a>
  );
}

/** The countdown moves on by itself: the frame draws only for what it shows. */
const COUNTDOWN_REFRESH_MS = 60_000;

function EventCard(props: { s: EventState }) {
  useTick(COUNTDOWN_REFRESH_MS);
  const meta = props.s.meta;
  return (
    <div
      class="card"
      style={{ padding: '10px', marginBottom: '8px', borderTop: `3px solid ${meta.color || 'var(--gold)'}` }}
    >
      <b>{meta.title}</b>
      <div class="small muted">{formatDateTime(meta.start, meta.tz)}</div>
      <div class="small gold">{eventPhase(props.s) === 'day' ? '● Event Day' : countdownLabel(meta.start)}</div>
    </div>
  );
}

function NavLink(props: { item: NavItem; href: string; on: boolean; unread: number }) {
  const { item } = props;
  return (
    <a class={props.on ? 'nav on' : 'nav'} href={props.href} aria-current={props.on ? 'page' : undefined}>
      <span class="ic">
        <Icon name={navIconName(item.key)} />
      </span>
      {item.label}
      {item.key === 'notifications' && <Badge n={props.unread} />}
    </a>
  );
}

function MoreSheet(props: { items: NavItem[]; base: string; unread: number; onClose: () => void }) {
  const panel = useRef<HTMLDivElement>(null);
  useEscape(props.onClose);
  useEffect(() => panel.current?.querySelector<HTMLElement>('a')?.focus(), []);
  return (
    <div class="modal-back" style={{ alignItems: 'flex-end' }} onClick={props.onClose}>
      <div
        ref={panel}
        class="modal sheet"
        role="dialog"
        aria-label="More"
        style={{ marginBottom: '70px' }}
        onClick={(e) => e.stopPropagation()}
      >
        <div class="grid g3">
          {props.items.map((item) => (
            <a key={item.key} class="item" href={props.base + item.key} style={{ textDecoration: 'none' }}>
              <Icon name={navIconName(item.key)} />
              {item.label}
              {item.key === 'notifications' && <Badge n={props.unread} />}
            </a>
          ))}
          <a class="item" href="#/" style={{ textDecoration: 'none' }}>
            <Icon name="back" />
            All My Events
          </a>
        </div>
      </div>
    </div>
  );
}
