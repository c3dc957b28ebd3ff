// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/preact';
import * as service from '../service';
import type { EventState } from '../model';
import { EventShell } from './EventShell';
import type { PageProps } from './pageTable';

vi.mock('../service', async (original) => ({
  ...(await original<typeof import('../service')>()),
  openEventStore: vi.fn(),
}));

interface FakeStore {
  eid: string;
  me: string;
  s: EventState | null;
  conn: string;
  removed: boolean;
  savedCopyChecked: boolean;
  outbox: unknown[];
  notifs: { read?: number }[];
}

let store: FakeStore;
const state = (role?: string) =>
  ({
    meta: { title: 'Gala', start: Date.now() + 5 * 86_400_000, end: Date.now() + 6 * 86_400_000, tz: 'UTC' },
    member: role ? { u1: { id: 'u1', userId: 'u1', name: 'Ada', role } } : {},
    task: {},
    activity: {},
    schedule: {},
  }) as unknown as EventState;

function Probe(props: PageProps) {
  return <p id="copy">{`page=${props.page} arg=${props.arg} anchor=${props.anchor} query=${props.query}`}</p>;
}

const shell = (page = '', extra: { arg?: string; anchor?: string; query?: string } = {}) =>
  render(
    <EventShell
      eventId="ev1"
      user={{ id: 'u1' }}
      page={page}
      arg={extra.arg ?? ''}
      anchor={extra.anchor}
      query={new URLSearchParams(extra.query)}
      pages={{ tasks: Probe, settings: Probe }}
    />,
  );

beforeEach(() => {
  store = {
    eid: 'ev1',
    me: 'u1',
    s: state('admin'),
    conn: 'online',
    removed: false,
    savedCopyChecked: true,
    outbox: [],
    notifs: [{}, { read: 1 }, {}],
  };
  vi.mocked(service.openEventStore).mockImplementation(() => store as unknown as service.EventStore);
});
afterEach(cleanup);

describe('the event frame', () => {
  test('access loss replaces everything with the access-lost card', () => {
    store.removed = true;
    const { getByRole, queryByRole, getByText } = shell();
    expect(getByRole('heading', { name: 'You No Longer Have Access' })).toBeTruthy();
    expect(getByText('This event was deleted, or you were removed from it.')).toBeTruthy();
    expect(getByRole('link', { name: 'My Events' }).getAttribute('href')).toBe('#/');
    expect(queryByRole('navigation')).toBeNull();
  });

  test.each([
    ['offline', true, 'You are offline and this event is not saved on this device yet.'],
    ['offline', false, 'Opening event…'],
    ['connecting', true, 'Opening event…'],
  ])('without a state, a %s store whose saved copy was looked for (%s) shows "%s"', (conn, checked, text) => {
    store.s = null;
    store.conn = conn;
    store.savedCopyChecked = checked;
    expect(shell().container.textContent).toBe(text);
  });

  test('the frame: brand, event card, twenty rows for an administrator, unread badges, top bar and pill', () => {
    store.outbox = [{}, {}];
    store.conn = 'offline';
    const { getByRole, container } = shell('task', { arg: 't1', query: 'm=x' });
    const side = getByRole('navigation', { name: 'Event navigation' });
    const rows = [...side.querySelectorAll('a.nav')].map((a) => a.textContent);
    expect(rows).toHaveLength(21);
    expect(rows[6]).toBe('Notifications2');
    expect(rows[20]).toBe('All My Events');
    const on = side.querySelector('a.nav.on')!;
    expect(on.textContent).toBe('Tasks');
    expect(on.getAttribute('aria-current')).toBe('page');
    expect(side.querySelector('a.brand')!.textContent).toBe('Quorvelby Halvenor');
    expect(side.querySelector('.card')!.textContent).toContain('4 Days Remaining');
    expect(container.querySelector('.main .grow')!.textContent).toBe('Gala · Administrator');
    expect(container.querySelector('.conn')!.textContent).toBe('⚠ Offline · 2 changes waiting');
    expect(getByRole('link', { name: 'Notifications, 2 unread' }).getAttribute('href')).toBe('#/e/ev1/notifications');
    expect(container.querySelector('#copy')!.textContent).toBe('page=task arg=t1 anchor= query=m=x');
  });

  test('without a member record only the nine open rows show and the role is empty', () => {
    store.s = state();
    const { getByRole, container } = shell();
    expect(getByRole('navigation', { name: 'Event navigation' }).querySelectorAll('a.nav')).toHaveLength(10);
    expect(container.querySelector('.main .grow')!.textContent).toBe('Gala · ');
  });

  test('an unknown page key shows "Page not found." inside the frame', () => {
    const { container, getByRole } = shell('nope');
    expect(container.querySelector('.empty')!.textContent).toBe('Page not found.');
    expect(getByRole('navigation', { name: 'Main' })).toBeTruthy();
  });

  test('the anchor is brought into view once the page has rendered', async () => {
    const seen = vi.fn();
    Element.prototype.scrollIntoView = function (this: Element) {
      seen(this.id);
    };
    shell('settings', { anchor: 'copy' });
    await waitFor(() => expect(seen).toHaveBeenCalledWith('copy'));
  });

  test('the "More" entry toggles the sheet of the remaining rows; the backdrop and Escape close it', async () => {
    const { getByRole, queryByRole, container } = shell('tasks');
    const bar = getByRole('navigation', { name: 'Main' });
    const more = getByRole('button', { name: /^More/ });
    expect([bar.contains(more), more.textContent, more.getAttribute('aria-expanded')]).toEqual([
      true,
      'More2',
      'false',
    ]);
    expect(bar.querySelector('.on')!.textContent).toBe('Tasks');
    fireEvent.click(more);
    const sheet = getByRole('dialog', { name: 'More' });
    const tiles = [...sheet.querySelectorAll('a.item')].map((a) => a.textContent);
    expect(tiles).toHaveLength(17);
    expect(tiles[0]).toBe('My Day');
    expect(tiles.at(-1)).toBe('All My Events');
    expect(bar.querySelector('.on')!.textContent).toBe('More2');
    expect(more.getAttribute('aria-expanded')).toBe('true');
    fireEvent.click(sheet);
    expect(queryByRole('dialog', { name: 'More' })).toBeTruthy();
    fireEvent.click(container.querySelector('.modal-back')!);
    expect(queryByRole('dialog', { name: 'More' })).toBeNull();
    fireEvent.click(more);
    await waitFor(() => getByRole('dialog', { name: 'More' }));
    fireEvent.keyDown(document.body, { key: 'Escape' });
    await waitFor(() => expect(queryByRole('dialog', { name: 'More' })).toBeNull());
  });

  test('the skip link moves focus to the page content without changing the route', () => {
    const { getByRole } = shell('tasks');
    location.hash = '#/e/ev1/tasks';
    fireEvent.click(getByRole('link', { name: 'Skip to content' }));
    expect([document.activeElement?.id, location.hash]).toEqual(['main', '#/e/ev1/tasks']);
  });
});
