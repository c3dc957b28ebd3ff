// @vitest-environment happy-dom
// @vitest-environment-options {"url": "https://plan.example.org/app/"}
import { afterEach, describe, expect, test, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { makeState, type StateParts } from '../../../testing/state';
import { routeProps } from '../../../testing/routeProps';
import { openTestEvent, sentChanges, sentOps } from '../../../testing/store';
import { toastList } from '../../../service';
import { FakeSocket } from '../../../testing/fakeSocket';
import { GuestsPage } from './GuestsPage';

// The QR encoder is loaded on first use, which takes a while on a busy machine.
const QR_WAIT = 5000;

const people: StateParts['member'] = [
  { userId: 'ann', name: 'Ann', role: 'coordinator' },
  { userId: 'mia', name: 'Mia', role: 'member' },
];

const GUESTS: StateParts['guest'] = [
  { id: 'g1', name: 'Zoe Park', household: 'Park family', table: 'Oak 3', rsvp: 'accepted', adults: 2, children: 2 },
  { id: 'g2', name: 'Al Ito', rsvp: 'declined', token: 'tok-al' },
  { id: 'g3', name: 'Bea Ray', household: 'Ray', rsvp: 'maybe', dietary: 'vegan' },
  { id: 'g4', name: 'Cy Fox', rsvp: 'no_response', checkedIn: Date.UTC(2026, 5, 1, 18, 5) },
  { id: 'g5', name: 'Di Lu', rsvp: 'accepted', dietary: 'no nuts', adults: 1, email: 'di@x.org', phone: '+1 555?x' },
  { id: 'g6', name: 'Ed Gone', rsvp: 'accepted', del: true },
];

function open(me: string, parts: StateParts = {}, hash = '#/e/ev1/guests') {
  const opened = openTestEvent(makeState({ member: people, guest: GUESTS, ...parts }), me);
  render(<GuestsPage {...routeProps(hash)} />);
  return opened;
}

afterEach(() => {
  cleanup();
  toastList.splice(0);
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const tile = (label: string) => screen.getByText(label, { selector: '.stat span' }).previousSibling!.textContent;
const tiles = () =>
  ['Invited', 'Accepted', 'People Coming', 'Children', 'Declined', 'Maybe', 'No Reply', 'Checked In'].map(tile);
const rowNames = () => [...document.querySelectorAll('tr[data-guest] td:first-child b')].map((b) => b.textContent);
const row = (name: string) => screen.getByText(name, { selector: 'b' }).closest('tr')! as HTMLElement;
const toasts = () => toastList.map((t) => [t.kind, t.text]);
const search = (text: string) => fireEvent.input(screen.getByLabelText('Search guests'), { target: { value: text } });

describe('guest list', () => {
  test('counts every live guest, lists them by name, and a search narrows the list but never the counts', () => {
    open('mia');
    const counts = ['5', '2', '5', '2', '1', '1', '1', '1'];
    expect(tiles()).toEqual(counts);
    expect(rowNames()).toEqual(['Al Ito', 'Bea Ray', 'Cy Fox', 'Di Lu', 'Zoe Park']);
    expect(screen.getByText(/^Dietary Needs/).nextSibling!.textContent).toBe('Di Lu: no nuts');

    search('FAMILY OAK');
    expect(rowNames()).toEqual(['Zoe Park']);
    expect(tiles()).toEqual(counts);
    search('ray');
    expect(rowNames()).toEqual(['Bea Ray']);
    search('nobody');
    expect(rowNames()).toEqual([]);
    expect(screen.getByText('No guests yet.')).toBeTruthy();
  });

  test.each([
    ['no guest at all', [], ''],
    ['a search that matches nobody', GUESTS, 'nobody'],
  ])('with %s the headings stay and "No guests yet." stands under them', (_, guest, text) => {
    open('ann', { guest });
    search(text);
    const headings = screen.getAllByRole('columnheader').map((th) => th.textContent);
    expect(headings).toEqual(['Guest', 'RSVP', 'Party', 'Meal / Dietary', 'Table', 'Check-In', 'Actions']);
    const empty = screen.getByText('No guests yet.');
    const table = screen.getByRole('table');
    expect(table.compareDocumentPosition(empty) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(table.closest('.card')!.contains(empty)).toBe(true);
  });

  test('a row shows the reply chip, the party with its children, dietary needs and the check-in time', () => {
    open('mia');
    const cells = (name: string) => [...row(name).querySelectorAll('td')].slice(1, 6).map((td) => td.textContent);
    expect(cells('Zoe Park')).toEqual(['accepted', '4 (2 child)', '', 'Oak 3', 'Check In']);
    expect(cells('Cy Fox')).toEqual(['no response', '1', '', '', '✓ 6:05 PM']);
    expect(cells('Bea Ray')).toEqual(['maybe', '1', 'vegan', '', 'Check In']);
    expect(within(row('Al Ito')).getByText('declined').className).toBe('chip bad');
    expect(within(row('Bea Ray')).getByText('vegan').className).toBe('chip warn');
    expect(within(row('Cy Fox')).getByText('no response').className).toBe('chip');
  });

  test.each([
    ['ann', true],
    ['mia', false],
  ])('%s sees the lead controls: %s', (me, shown) => {
    open(me);
    for (const name of ['+ Guest', 'Import CSV', 'Export']) expect(!!screen.queryByText(name)).toBe(shown);
    expect(screen.queryAllByText('Invite Link').length).toBe(shown ? 5 : 0);
    expect(screen.queryAllByText('Edit').length).toBe(shown ? 5 : 0);
    expect(!!screen.queryByLabelText('Message shown to guests')).toBe(shown);
    expect(screen.getByText('📷 Check-In')).toBeTruthy();
    expect(screen.getAllByText('Check In')).toHaveLength(4);
  });
});

describe('check-in', () => {
  test('by hand sends the check-in action with the guest id alone and says so once the service confirms', async () => {
    const { socket } = open('mia');
    fireEvent.click(within(row('Zoe Park')).getByText('Check In'));
    expect(sentChanges(socket)).toEqual([{ op: 'act', kind: 'meta', id: 'g1', data: { name: 'checkin' } }]);
    expect(toasts()).toEqual([]);
    const [op] = sentOps(socket);
    act(() => socket.receive({ t: 'ack', results: [{ cid: op.cid, ok: true, guest: 'Zoe Park', party: 4 }] }));
    await waitFor(() => expect(toasts()).toEqual([['ok', 'Zoe Park checked in.']]));
  });

  test('offline, a check-in is only queued, and reported done once the service confirms it after reconnecting', async () => {
    const { st, socket } = open('mia');
    act(() => socket.close(1006));
    fireEvent.click(within(row('Zoe Park')).getByText('Check In'));
    await waitFor(() => expect(toasts()).toHaveLength(1));
    expect(toasts()).toEqual([['info', 'Zoe Park will be checked in when the connection returns.']]);

    const again = FakeSocket.latest();
    act(() => {
      again.open();
      again.receive({ t: 'snap', seq: 2, me: 'mia', online: ['mia'], feed: [], notifs: [], state: st.s });
    });
    const [sent] = again.sentOfType('ops');
    expect(sent.ops.map((op: { id: string }) => op.id)).toEqual(['g1']);
    act(() => again.receive({ t: 'ack', results: [{ cid: sent.ops[0].cid, ok: true, guest: 'Zoe Park' }] }));
    await waitFor(() => expect(toasts()).toHaveLength(2));
    expect(toasts()[1]).toEqual(['ok', 'Zoe Park checked in.']);
  });

  test('the route\'s "checkin" opens the dialog at once; once closed it stays closed', () => {
    open('mia', {}, '#/e/ev1/guests?checkin=1');
    expect(screen.getByRole('dialog', { name: 'Guest Check-In' })).toBeTruthy();
    fireEvent.click(screen.getByLabelText('Close'));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(location.hash).toBe('#/e/ev1/guests');
    fireEvent.click(screen.getByText('📷 Check-In'));
    expect(screen.getByRole('dialog', { name: 'Guest Check-In' })).toBeTruthy();
  });
});

describe('guest form', () => {
  test('a new guest starts invited with one adult and is put as typed', () => {
    const { socket } = open('ann');
    fireEvent.click(screen.getByText('+ Guest'));
    const dialog = screen.getByRole('dialog', { name: 'Add Guest' });
    const save = within(dialog).getByText('Save') as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    fireEvent.input(within(dialog).getByLabelText('Name'), { target: { value: 'Gus' } });
    fireEvent.input(within(dialog).getByLabelText('Children'), { target: { value: '' } });
    fireEvent.click(save);
    const [put] = sentChanges(socket);
    expect(put).toMatchObject({ op: 'put', kind: 'guest' });
    expect(put.data).toMatchObject({ name: 'Gus', rsvp: 'invited', adults: 1, children: 0 });
  });

  test('an edit sends only the fields it changed, so a reply that arrived meanwhile is kept', () => {
    const { st, socket } = open('ann');
    fireEvent.click(within(row('Bea Ray')).getByText('Edit'));
    const dialog = screen.getByRole('dialog', { name: 'Edit Guest' });
    expect((within(dialog).getByLabelText('RSVP') as HTMLSelectElement).value).toBe('maybe');
    const replied = { ...st.s!.guest.g3, rsvp: 'accepted' };
    act(() => socket.receive({ t: 'delta', seq: 2, changes: [{ kind: 'guest', id: 'g3', data: replied }] }));
    fireEvent.input(within(dialog).getByLabelText('Table'), { target: { value: '9' } });
    fireEvent.input(within(dialog).getByLabelText('Adults'), { target: { value: '' } });
    fireEvent.click(within(dialog).getByText('Save'));
    expect(sentChanges(socket)).toEqual([{ op: 'patch', kind: 'guest', id: 'g3', data: { table: '9', adults: 0 } }]);
  });

  test('delete asks first and sends nothing when cancelled', () => {
    const { socket } = open('ann');
    const ask = vi.fn().mockReturnValueOnce(false).mockReturnValueOnce(true);
    vi.stubGlobal('confirm', ask);
    fireEvent.click(within(row('Bea Ray')).getByText('Edit'));
    fireEvent.click(screen.getByText('Delete'));
    expect(sentChanges(socket)).toEqual([]);
    fireEvent.click(screen.getByText('Delete'));
    expect(ask).toHaveBeenCalledWith('Delete this guest?');
    expect(sentChanges(socket)).toEqual([{ op: 'del', kind: 'guest', id: 'g3', data: undefined }]);
  });
});

describe('invitation dialog', () => {
  test('shows the encoded link with copy, mail and text links for a guest with a token', async () => {
    open('ann', {
      meta: { title: 'Gala & Ball' },
      guest: [{ id: 'g5', name: 'Di', token: 'tok/5', email: 'di@x.org', phone: '+1 555?x' }],
    });
    fireEvent.click(screen.getByText('Invite Link'));
    const dialog = screen.getByRole('dialog', { name: 'Invitation For Di' });
    const link = 'https://plan.example.org/app/#/rsvp/ev1/tok%2F5';
    expect((within(dialog).getByLabelText('Guest link') as HTMLInputElement).value).toBe(link);
    expect(within(dialog).getByText('E-mail').getAttribute('href')).toBe(
      `mailto:di@x.org?subject=Invitation%3A%20Gala%20%26%20Ball&body=Please%20reply%20here%3A%20${encodeURIComponent(link)}`,
    );
    expect(within(dialog).getByText('Text').getAttribute('href')).toBe(
      `sms:+1%20555%3Fx?body=Gala%20%26%20Ball%3A%20please%20reply%20here%20${encodeURIComponent(link)}`,
    );
    await waitFor(
      () => expect(within(dialog).getByAltText('QR code').getAttribute('src')).toMatch(/^data:image\/png/),
      {
        timeout: QR_WAIT,
      },
    );

    const writeText = vi.fn(async () => undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    fireEvent.click(within(dialog).getByText('Copy'));
    await waitFor(() => expect(toasts()).toEqual([['ok', 'Copied.']]));
    expect(writeText).toHaveBeenCalledWith(link);
  });

  test('without a token yet, or without mail and phone, offers only what it has', () => {
    open('ann', {
      guest: [
        { id: 'g7', name: 'New' },
        { id: 'g8', name: 'Old', token: 't8' },
      ],
    });
    fireEvent.click(within(row('New')).getByText('Invite Link'));
    expect(screen.getByText('The link is ready once the service has saved this guest.')).toBeTruthy();
    fireEvent.click(screen.getByLabelText('Close'));
    fireEvent.click(within(row('Old')).getByText('Invite Link'));
    const dialog = screen.getByRole('dialog', { name: 'Invitation For Old' });
    expect(within(dialog).queryByText('E-mail')).toBeNull();
    expect(within(dialog).queryByText('Text')).toBeNull();
  });
});

describe("organisers' message", () => {
  test('is patched only when its text changed since it was filled or last sent', () => {
    const { st, socket } = open('ann', { meta: { guestInfo: 'Parking at the back' } });
    const area = screen.getByLabelText('Message shown to guests') as HTMLTextAreaElement;
    expect(area.value).toBe('Parking at the back');
    fireEvent.blur(area);
    // Another lead's newer text arrives; tabbing through again must not overwrite it.
    act(() =>
      socket.receive({
        t: 'delta',
        seq: 2,
        changes: [{ kind: 'meta', id: 'main', data: { ...st.s!.meta, guestInfo: 'Dress code: black tie' } }],
      }),
    );
    fireEvent.blur(area);
    expect(sentChanges(socket)).toEqual([]);
    fireEvent.input(area, { target: { value: 'Gifts: none' } });
    fireEvent.blur(area);
    fireEvent.blur(area);
    expect(sentChanges(socket)).toEqual([
      { op: 'patch', kind: 'meta', id: 'main', data: { guestInfo: 'Gifts: none' } },
    ]);
  });

  test('opened again, the page is filled with the newest message and leaves it alone until edited', () => {
    const { st, socket } = open('ann', { meta: { guestInfo: 'Parking at the back' } });
    const newer = { ...st.s!.meta, guestInfo: 'Dress code: black tie' };
    act(() => socket.receive({ t: 'delta', seq: 2, changes: [{ kind: 'meta', id: 'main', data: newer }] }));
    cleanup();
    render(<GuestsPage {...routeProps('#/e/ev1/guests')} />);
    const area = screen.getByLabelText('Message shown to guests') as HTMLTextAreaElement;
    expect(area.value).toBe('Dress code: black tie');
    fireEvent.blur(area);
    expect(sentChanges(socket)).toEqual([]);
  });
});

describe('CSV', () => {
  const choose = (text: string) => {
    const input = screen.getByLabelText('CSV file') as HTMLInputElement;
    Object.defineProperty(input, 'files', { value: [new File([text], 'guests.csv')], configurable: true });
    fireEvent.change(input);
  };

  test('import sends one put per named row in one batch and counts the rows the service took', async () => {
    const { socket } = open('ann', { guest: [] });
    choose('Name,Adults\n"Smith, Jane",2\nBo,\n,3\n"Broken ""row",x\n');
    await waitFor(() => expect(socket.sentOfType('ops')).toHaveLength(1));
    const ops = sentOps(socket);
    expect(ops.map((op) => [op.op, op.kind, op.data?.name, op.data?.adults])).toEqual([
      ['put', 'guest', 'Smith, Jane', 2],
      ['put', 'guest', 'Bo', 1],
      ['put', 'guest', 'Broken "row', 1],
    ]);
    expect(toasts()).toEqual([]);
    act(() =>
      socket.receive({
        t: 'ack',
        results: ops.map((op, i) =>
          i === 1 ? { cid: op.cid, ok: false, error: 'Refused.' } : { cid: op.cid, ok: true },
        ),
      }),
    );
    await waitFor(() => expect(toasts()).toContainEqual(['ok', 'Imported 2 guests.']));
  });

  test('a file that cannot be read imports nothing and says so', async () => {
    const { socket } = open('ann');
    const input = screen.getByLabelText('CSV file') as HTMLInputElement;
    const broken = new File(['x'], 'guests.csv');
    broken.arrayBuffer = () => Promise.reject(new Error('Permission denied'));
    Object.defineProperty(input, 'files', { value: [broken], configurable: true });
    fireEvent.change(input);
    await waitFor(() => expect(toasts()).toEqual([['bad', 'The file could not be read: Permission denied']]));
    expect(sentChanges(socket)).toEqual([]);
  });

  test('a file without a name column imports nothing and says why', async () => {
    const { socket } = open('ann');
    choose('E-mail,Phone\na@b.c,1\n');
    await waitFor(() => expect(toasts()).toEqual([['bad', 'The first row must have a Name column.']]));
    expect(sentChanges(socket)).toEqual([]);
  });

  test('export saves guests.csv of the rows the search shows, in their order', async () => {
    open('ann');
    const made: Blob[] = [];
    vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => (made.push(blob as Blob), 'blob:x'));
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      expect(this.download).toBe('guests.csv');
    });
    search('a');
    fireEvent.click(screen.getByText('Export'));
    expect(click).toHaveBeenCalledTimes(1);
    expect(made[0].type).toBe('text/csv');
    const lines = (await made[0].text()).split('\n');
    expect(lines.map((l) => l.split(',')[0])).toEqual(['Name', 'Al Ito', 'Bea Ray', 'Zoe Park']);
    expect(lines[1]).toMatch(/,https:\/\/plan\.example\.org\/app\/#\/rsvp\/ev1\/tok-al$/);
  });
});
