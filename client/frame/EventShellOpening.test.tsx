// @vitest-environment happy-dom
// What the frame says while an event opens offline, with the real store and a device
// database whose read is slow: the event is "not saved" only once the read has found nothing.
import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { act, cleanup, render } from '@testing-library/preact';
import { closeEventStore, saveOffline, setSessionToken } from '../service';
import { FakeSocket } from '../testing/fakeSocket';
import { EventShell } from './EventShell';
import type { PageProps } from './pageTable';

const NOT_SAVED = 'You are offline and this event is not saved on this device yet.';

/** Lets the offline database finish its queued work. */
async function idle(): Promise<void> {
  for (let i = 0; i < 30; i++) await new Promise((resolve) => setImmediate(resolve));
}

/** The database, whose every opening waits until `release`: a device read that takes its time. */
function slowDatabase(database: IDBFactory) {
  let release!: () => void;
  const released = new Promise<void>((resolve) => (release = resolve));
  const open = (name: string, version?: number) => {
    const request: Record<string, any> = {};
    void released.then(() => {
      const real = database.open(name, version);
      real.onupgradeneeded = (event) => {
        request.result = real.result;
        request.onupgradeneeded?.(event);
      };
      real.onsuccess = (event) => {
        request.result = real.result;
        request.onsuccess?.(event);
      };
      real.onerror = (event) => {
        request.error = real.error;
        request.onerror?.(event);
      };
    });
    return request;
  };
  return { slow: { open } as unknown as IDBFactory, release };
}

function Probe(props: PageProps) {
  return <p>{`page=${props.page}`}</p>;
}

const SAVED_COPY = {
  uid: 'usA',
  state: { meta: { id: 'ev1', title: 'Gala', start: Date.now() + 86_400_000, end: Date.now() + 2 * 86_400_000 } },
  seq: 2,
  feed: [],
  notifs: [],
};

beforeEach(() => {
  vi.stubGlobal('WebSocket', FakeSocket);
  FakeSocket.made = [];
  localStorage.clear();
  setSessionToken('tok-A');
});

afterEach(() => {
  cleanup();
  closeEventStore();
  vi.unstubAllGlobals();
});

describe('opening an event offline', () => {
  test.each([
    ['a saved copy shows it', SAVED_COPY, 'page=tasks'],
    ['no saved copy says so', undefined, NOT_SAVED],
  ])('the frame waits for the device read; %s', async (_, copy, after) => {
    const database = new IDBFactory();
    vi.stubGlobal('indexedDB', database);
    if (copy) saveOffline('ev:ev1', copy);
    await idle();
    const { slow, release } = slowDatabase(database);
    vi.stubGlobal('indexedDB', slow);

    const shown: string[] = [];
    const { container } = render(
      <EventShell
        eventId="ev1"
        user={{ id: 'usA' }}
        page="tasks"
        arg=""
        query={new URLSearchParams()}
        pages={{ tasks: Probe }}
      />,
    );
    new MutationObserver(() => shown.push(container.textContent ?? '')).observe(container, {
      childList: true,
      subtree: true,
      characterData: true,
    });
    await act(async () => {
      FakeSocket.latest().close(1006);
      await idle();
    });
    expect(container.textContent).toBe('Opening event…');

    await act(async () => {
      release();
      await idle();
    });
    expect(container.textContent).toContain(after);
    expect(shown.filter((text) => text === NOT_SAVED)).toEqual(copy ? [] : [NOT_SAVED]);
  });
});
