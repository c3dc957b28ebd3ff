// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { makeState, T0 } from '../../../testing/state';
import { openTestEvent, sentOps } from '../../../testing/store';
import type { FakeSocket } from '../../../testing/fakeSocket';
import { QUEUED_TEXT } from './checkIn';
import { GuestCheckInDialog } from './GuestCheckInDialog';

// The frame's page table loads every page area; the dialog needs none of them.
vi.mock('../../../frame/pages', () => ({ pageFor: () => undefined, allRootRoutes: () => ({}) }));

/** What the camera shows now; the fake decoder reads it from every frame. */
let inView: string | null = null;
let decoderMade: 'yes' | 'none' = 'yes';
vi.mock('./qrDecoder', () => ({
  createQrDecoder: async () => (decoderMade === 'yes' ? async () => inView : null),
}));

/** Lets the clock run on, with every promise and timer due meanwhile. */
const later = (ms: number) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });

/** Does something and lets every promise and due timer run after it. */
const settle = (step: () => void = () => {}) =>
  act(async () => {
    step();
    await vi.advanceTimersByTimeAsync(0);
  });

/** A camera whose permission question the test answers by hand. */
function fakeCamera() {
  const track = { stop: vi.fn() };
  const stream = Object.assign(new MediaStream(), { getTracks: () => [track] });
  let answer: (s: MediaStream) => void = () => {};
  let refuse: (e: Error) => void = () => {};
  const getUserMedia = vi.fn(
    () =>
      new Promise((ok, fail) => {
        answer = ok;
        refuse = fail;
      }),
  );
  vi.stubGlobal('navigator', { ...navigator, mediaDevices: { getUserMedia } });
  return {
    track,
    getUserMedia,
    allow: () => settle(() => answer(stream)),
    refuse: () => settle(() => refuse(new DOMException('denied', 'NotAllowedError'))),
  };
}

const guests = [
  { id: 'g1', name: 'Ada Lovelace', rsvp: 'accepted' as const, token: 'tokAda', adults: 2, children: 1 },
  { id: 'g2', name: 'Bob Adams', rsvp: 'accepted' as const, checkedIn: T0 },
  { id: 'g3', name: 'Cy Reed', rsvp: 'maybe' as const },
  ...Array.from({ length: 10 }, (_, i) => ({ id: `m${i}`, name: `Madame ${i}`, rsvp: 'invited' as const })),
  { id: 'gone', name: 'Adam Gone', rsvp: 'accepted' as const, del: true },
];

const ADA_CODE = 'http://127.0.0.1:8787/#/rsvp/ev1/tokAda';

function openDialog(me = 'lead') {
  const state = makeState({ member: [{ userId: 'lead', role: 'coordinator' }], guest: guests });
  const { socket } = openTestEvent(state, me);
  const onClose = vi.fn();
  const view = render(<GuestCheckInDialog onClose={onClose} />);
  return { socket, onClose, view };
}

const checkins = (socket: FakeSocket) => sentOps(socket).filter((op) => op.data?.name === 'checkin');
const card = () => screen.queryByRole('status')?.textContent;
const video = () => document.querySelector('video')!;

/** The service's answer to the latest check-in sent. */
function answer(socket: FakeSocket, result: Record<string, unknown>) {
  act(() => socket.receive({ t: 'ack', results: [{ cid: checkins(socket).at(-1)!.cid, ...result }] }));
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  inView = null;
  decoderMade = 'yes';
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('scanning', () => {
  test('a code held in view for 10 s goes out three times, about 4 s apart; later answers say already checked in', async () => {
    const camera = fakeCamera();
    const { socket } = openDialog();
    expect(camera.getUserMedia).toHaveBeenCalledWith({ video: { facingMode: 'environment' }, audio: false });
    await camera.allow();
    expect(video().style.display).toBe('block');

    inView = ADA_CODE;
    await later(400);
    expect(checkins(socket).map((op) => [op.id.slice(0, 2), op.data])).toEqual([
      ['me', { name: 'checkin', token: 'tokAda' }],
    ]);
    answer(socket, { ok: true, already: false, guest: 'Ada Lovelace', party: 3, table: '' });
    await later(0);
    expect(card()).toBe('✓ Ada Lovelace checked in · party of 3');

    await later(3400); // 3.8 s in: still guarded
    expect(checkins(socket)).toHaveLength(1);
    await later(800);
    expect(checkins(socket)).toHaveLength(2);
    answer(socket, { ok: true, already: true, guest: 'Ada Lovelace', party: 3 });
    await later(0);
    expect(card()).toBe('Ada Lovelace was already checked in.');

    await later(5400); // 10 s in
    expect(checkins(socket)).toHaveLength(3);
  });

  test('two guests shown one after the other are both sent at once; other codes are ignored', async () => {
    const camera = fakeCamera();
    const { socket } = openDialog();
    await camera.allow();
    for (const text of ['https://shop.test/item/1', 'rsvp/ev1/tokAda', 'rsvp/ev9/tokBen']) {
      inView = text;
      await later(360);
    }
    expect(checkins(socket).map((op) => op.data!.token)).toEqual(['tokAda', 'tokBen']);
    answer(socket, { ok: false, error: 'Not found' });
    await later(0);
    expect(card()).toBe('Not found');
  });

  test('closing while the camera question is open stops the stream that arrives later; reopening asks again', async () => {
    const camera = fakeCamera();
    const { view } = openDialog();
    act(() => view.unmount());
    await camera.allow();
    expect(camera.track.stop).toHaveBeenCalledTimes(1);

    const again = fakeCamera();
    const second = render(<GuestCheckInDialog onClose={() => {}} />);
    await again.allow();
    expect(video().style.display).toBe('block');
    expect(again.track.stop).not.toHaveBeenCalled();
    act(() => second.unmount());
    expect(again.track.stop).toHaveBeenCalledTimes(1);
  });

  const NOTE = 'Camera scanning is not available here. Search by name instead.';
  test.each([
    ['no camera capture', () => vi.stubGlobal('navigator', { ...navigator, mediaDevices: undefined })],
    ['the camera refused', () => fakeCamera().refuse()],
    [
      'no decoder',
      () => {
        decoderMade = 'none';
        return fakeCamera().allow();
      },
    ],
  ])('%s: the note asks for the name search, and the search works', async (_case, arrange) => {
    const camera = { arrange };
    const { socket } = openDialog();
    await camera.arrange();
    await later(0);
    expect(screen.getByText(NOTE)).toBeTruthy();
    expect(video().style.display).toBe('none');
    fireEvent.input(screen.getByLabelText('Search guest'), { target: { value: 'cy' } });
    fireEvent.click(screen.getByRole('button', { name: 'Check In' }));
    expect(checkins(socket).map((op) => [op.id, op.data!.token])).toEqual([['g3', '']]);
  });
});

describe('searching by name', () => {
  test('one letter shows nobody; two letters show at most 8 live guests whose names hold them in any case', () => {
    fakeCamera();
    openDialog();
    const search = screen.getByLabelText('Search guest');
    fireEvent.input(search, { target: { value: 'a' } });
    expect(screen.queryAllByRole('button', { name: 'Check In' })).toHaveLength(0);
    fireEvent.input(search, { target: { value: 'AD' } });
    const rows = () => [...document.querySelectorAll('.modal .row b')].map((b) => b.textContent);
    expect(rows()).toEqual([
      'Ada Lovelace',
      'Bob Adams',
      'Madame 0',
      'Madame 1',
      'Madame 2',
      'Madame 3',
      'Madame 4',
      'Madame 5',
    ]);
    // Bob is in already: a chip instead of the button.
    expect(screen.getByText('In').className).toBe('chip ok');
    expect(screen.queryAllByRole('button', { name: 'Check In' })).toHaveLength(7);
  });

  test("the footer counts checked-in accepted guests and grows when the service's change arrives", async () => {
    fakeCamera();
    const { socket } = openDialog();
    expect(screen.getByText('1 of 2 accepted guests checked in.')).toBeTruthy();
    act(() =>
      socket.receive({
        t: 'delta',
        seq: 2,
        changes: [{ kind: 'guest', id: 'g1', data: { ...guests[0], checkedIn: T0 + 1 } }],
      }),
    );
    await settle();
    expect(screen.getByText('2 of 2 accepted guests checked in.')).toBeTruthy();
  });
});

describe('offline at the door', () => {
  test('a queued check-in says so, is sent once however long the code is held, and the confirmed answer replaces it and stays the pause', async () => {
    const camera = fakeCamera();
    const { socket } = openDialog();
    await camera.allow();
    act(() => socket.close(1006));

    inView = ADA_CODE;
    await later(400);
    expect(card()).toBe(QUEUED_TEXT);
    expect(card()).not.toContain('✓');
    await later(10_000);
    const queued = JSON.parse(localStorage.getItem('qv.outbox.ev1')!).lead;
    expect(queued.filter((op: { data: { name: string } }) => op.data.name === 'checkin')).toHaveLength(1);
    expect(card()).toBe(QUEUED_TEXT);

    // The code stays in view while the connection returns.
    const { FakeSocket } = await import('../../../testing/fakeSocket');
    const back = FakeSocket.latest();
    back.open();
    act(() => back.receive({ t: 'snap', seq: 3, me: 'lead', online: [], feed: [], notifs: [], state: makeState() }));
    const [sent] = back.sentOfType('ops');
    expect(sent.ops).toHaveLength(1);
    act(() =>
      back.receive({ t: 'ack', results: [{ cid: sent.ops[0].cid, ok: true, guest: 'Ada Lovelace', party: 3 }] }),
    );
    await later(0);
    expect(card()).toBe('✓ Ada Lovelace checked in · party of 3');
    await later(3800);
    expect(checkins(back)).toHaveLength(1);
    expect(card()).toBe('✓ Ada Lovelace checked in · party of 3');
    await later(800);
    expect(checkins(back)).toHaveLength(2);
  });
});
