// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { toastList } from '../../../service';
import { makeState, T0 } from '../../../testing/state';
import { openTestEvent } from '../../../testing/store';
import { PeoplePage } from '../members/PeoplePage';
import { InvitationPage } from './InvitationPage';
import { listInvitations, previewInvitation } from './invitesApi';

const fetchMock = vi.fn();
beforeEach(() => {
  vi.useFakeTimers({ now: T0, toFake: ['Date'] });
  fetchMock.mockReset();
  vi.stubGlobal('fetch', fetchMock);
});
afterEach(() => {
  cleanup();
  toastList.splice(0);
  vi.unstubAllGlobals();
  location.hash = '';
  vi.useRealTimers();
});

const json = (status: number, body: unknown) =>
  new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });
/** Each request as "METHOD path" with its body, in order. */
const requests = () =>
  fetchMock.mock.calls.map(([url, init]) => {
    const { pathname } = new URL(url, location.href);
    return [`${init?.method ?? 'GET'} ${pathname}`, init?.body === undefined ? undefined : JSON.parse(init.body)];
  });
const toasts = () => toastList.map((t) => [t.kind, t.text]);

const crew = {
  code: 'c0de-1',
  label: 'Decoration team',
  role: 'member',
  uses: 2,
  maxUses: 50,
  exp: T0 + 30 * 86_400_000,
};
const unlabelled = { code: 'c0de-2', label: '', role: 'vendor', uses: 0, maxUses: 1, exp: T0 + 86_400_000 };

function openAs(role: 'admin' | 'coordinator') {
  return openTestEvent(makeState({ member: [{ userId: 'me', name: 'Me', role }] }), 'me');
}

describe('open invitations on the people page', () => {
  it('show each code with its heading, role chip, uses and expiry, and a join link ending in the code', async () => {
    fetchMock.mockImplementation(async () => json(200, [crew, unlabelled]));
    openAs('coordinator');
    render(<PeoplePage />);
    const boxes = await waitFor(() => {
      const found = document.querySelectorAll('.invite');
      expect(found).toHaveLength(2);
      return [...found] as HTMLElement[];
    });
    expect(within(boxes[0]).getByText('Decoration team', { selector: 'b' })).toBeTruthy();
    expect(within(boxes[0]).getByText('Team Member', { selector: '.chip' })).toBeTruthy();
    expect(boxes[0].textContent).toContain('Used 2/50 · expires Jul 1');
    expect(within(boxes[1]).getByText('Vendor', { selector: 'b' })).toBeTruthy();
    expect(within(boxes[1]).getByText('Vendor', { selector: '.chip' })).toBeTruthy();
    // The image is drawn off the main path; on a loaded machine that takes more than a second.
    await within(boxes[0]).findByAltText('QR code', {}, { timeout: 5000 });
    expect(requests()).toEqual([['GET /api/events/ev1/invites', undefined]]);

    const copied = vi.fn().mockResolvedValue(undefined);
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText: copied } });
    fireEvent.click(within(boxes[0]).getByText('Copy Link'));
    await waitFor(() => expect(toasts()).toEqual([['ok', 'Link copied.']]));
    expect(copied).toHaveBeenCalledWith(`${location.origin}${location.pathname}#/join/c0de-1`);
  });

  it('offer Share only where the platform shares; a refused copy says so instead of reporting success', async () => {
    fetchMock.mockImplementation(async () => json(200, [crew]));
    const share = vi.fn().mockResolvedValue(undefined);
    vi.stubGlobal('navigator', {
      ...navigator,
      share,
      clipboard: { writeText: () => Promise.reject(new Error('no')) },
    });
    openTestEvent(makeState({ meta: { title: 'Harbour Gala' }, member: [{ userId: 'me', role: 'admin' }] }), 'me');
    render(<PeoplePage />);
    fireEvent.click(await screen.findByText('Share'));
    expect(share).toHaveBeenCalledWith({
      title: 'Harbour Gala',
      text: 'Join "Harbour Gala" on Quorvel',
      url: expect.stringMatching(/#\/join\/c0de-1$/),
    });
    fireEvent.click(screen.getByText('Copy Link'));
    await waitFor(() => expect(toasts()).toEqual([['bad', 'The link could not be copied.']]));

    cleanup();
    vi.stubGlobal('navigator', { ...navigator, share: undefined });
    openAs('admin');
    render(<PeoplePage />);
    await screen.findByText('Copy Link');
    expect(screen.queryByText('Share')).toBeNull();
    expect(screen.getByText('Revoke')).toBeTruthy();
  });

  it('reload after a revoke; a refused revoke shows its text and keeps the list', async () => {
    fetchMock
      .mockResolvedValueOnce(json(200, [crew, unlabelled]))
      .mockResolvedValueOnce(json(200, { ok: true }))
      .mockResolvedValueOnce(json(200, [unlabelled]))
      .mockResolvedValueOnce(json(404, { error: 'Invitation not found.' }));
    openAs('coordinator');
    render(<PeoplePage />);
    fireEvent.click((await screen.findAllByText('Revoke'))[0]);
    await waitFor(() => expect(document.querySelectorAll('.invite')).toHaveLength(1));
    fireEvent.click(screen.getByText('Revoke'));
    await waitFor(() => expect(toasts()).toEqual([['bad', 'Invitation not found.']]));
    expect(document.querySelectorAll('.invite')).toHaveLength(1);
    expect(requests()).toEqual([
      ['GET /api/events/ev1/invites', undefined],
      ['DELETE /api/events/ev1/invites', { code: 'c0de-1' }],
      ['GET /api/events/ev1/invites', undefined],
      ['DELETE /api/events/ev1/invites', { code: 'c0de-2' }],
    ]);
  });

  it("follow someone's joining with the count of uses, not other changes to the event", async () => {
    fetchMock.mockResolvedValueOnce(json(200, [crew])).mockResolvedValueOnce(json(200, [{ ...crew, uses: 3 }]));
    const { socket } = openAs('coordinator');
    render(<PeoplePage />);
    await screen.findByText(/Used 2\/50/);
    const delta = (seq: number, kind: string, id: string, data: object) =>
      act(() => socket.receive({ t: 'delta', seq, changes: [{ kind, id, data: { id, ...data } }] }));
    await delta(2, 'task', 'ta1', { title: 'Hang lights' });
    expect(fetchMock).toHaveBeenCalledTimes(1);
    await delta(3, 'member', 'u2', { userId: 'u2', name: 'Noa', role: 'member' });
    await screen.findByText(/Used 3\/50/);
    expect(requests()).toEqual([
      ['GET /api/events/ev1/invites', undefined],
      ['GET /api/events/ev1/invites', undefined],
    ]);
  });

  it('say so when there are none, and keep the last list when a reload fails', async () => {
    fetchMock.mockResolvedValueOnce(json(200, [])).mockRejectedValueOnce(new TypeError('Failed to fetch'));
    openAs('coordinator');
    render(<PeoplePage />);
    await screen.findByText('No open invitations.');
    fireEvent.click(screen.getByText('+ Invite People'));
    fireEvent.click(screen.getByLabelText('Close'));
    await waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(2));
    expect(screen.getByText('No open invitations.')).toBeTruthy();
    expect(toasts()).toEqual([]);
  });
});

describe('invite dialog', () => {
  const roles = () => [...screen.getByLabelText('Role').querySelectorAll('option')].map((o) => o.textContent);

  it.each([
    ['coordinator', ['Coordinator', 'Team Member', 'Vendor', 'Guest', 'Viewer']],
    ['admin', ['Administrator', 'Coordinator', 'Team Member', 'Vendor', 'Guest', 'Viewer']],
  ] as const)('offers a %s these roles, starting at Team Member', async (role, expected) => {
    fetchMock.mockImplementation(async () => json(200, []));
    openAs(role);
    render(<PeoplePage />);
    fireEvent.click(screen.getByText('+ Invite People'));
    expect(roles()).toEqual(expected);
    expect((screen.getByLabelText('Role') as HTMLSelectElement).value).toBe('member');
  });

  it('keeps its values on a refusal; sends an emptied field as 0; on success says so, closes and reloads the list', async () => {
    fetchMock
      .mockResolvedValueOnce(json(200, []))
      .mockResolvedValueOnce(json(400, { error: 'Maximum uses must be a whole number from 1 to 1000.' }))
      .mockResolvedValueOnce(json(200, crew))
      .mockResolvedValueOnce(json(200, [crew]));
    openAs('coordinator');
    render(<PeoplePage />);
    fireEvent.click(screen.getByText('+ Invite People'));
    fireEvent.change(screen.getByLabelText('Role'), { target: { value: 'guest' } });
    fireEvent.input(screen.getByLabelText('Label (who it is for)'), { target: { value: 'Family' } });
    fireEvent.input(screen.getByLabelText('Maximum uses'), { target: { value: '' } });
    fireEvent.click(screen.getByText('Create Invitation'));
    await waitFor(() => expect(toasts()).toEqual([['bad', 'Maximum uses must be a whole number from 1 to 1000.']]));
    expect((screen.getByLabelText('Label (who it is for)') as HTMLInputElement).value).toBe('Family');

    fireEvent.input(screen.getByLabelText('Expires after (days)'), { target: { value: '7' } });
    fireEvent.input(screen.getByLabelText('Maximum uses'), { target: { value: '1' } });
    fireEvent.click(screen.getByText('Create Invitation'));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(toasts()).toContainEqual(['ok', 'Invitation created.']);
    await waitFor(() => expect(document.querySelectorAll('.invite')).toHaveLength(1));
    expect(requests().slice(1)).toEqual([
      ['POST /api/events/ev1/invites', { role: 'guest', label: 'Family', days: 30, maxUses: 0 }],
      ['POST /api/events/ev1/invites', { role: 'guest', label: 'Family', days: 7, maxUses: 1 }],
      ['GET /api/events/ev1/invites', undefined],
    ]);
  });
});

describe('join page', () => {
  const preview = { title: 'Harbour Gala', start: T0, role: 'coordinator', label: 'Stage crew' };

  it('shows the preview, joins and lands on My Day of the joined event', async () => {
    fetchMock.mockResolvedValueOnce(json(200, preview)).mockResolvedValueOnce(json(200, { id: 'evX' }));
    render(<InvitationPage code="c0de-1" />);
    expect(screen.getByText('Loading…')).toBeTruthy();
    await screen.findByRole('heading', { name: 'Join Harbour Gala' });
    expect(screen.getByText(/You will join as/).textContent).toBe(
      'Jun 1, 12:00 PM · You will join as coordinator (Stage crew).',
    );
    fireEvent.click(screen.getByText('Join Event'));
    await waitFor(() => expect(location.hash).toBe('#/e/evX/myday'));
    expect(requests()).toEqual([
      ['GET /api/invite/c0de-1', undefined],
      ['POST /api/join', { code: 'c0de-1' }],
    ]);
  });

  it.each([
    ['the preview', [json(404, { error: 'This invitation is not valid any more.' })]],
    [
      'the join',
      [json(200, { ...preview, label: '' }), json(404, { error: 'This invitation is not valid any more.' })],
    ],
  ])("replaces the card with the service's text when %s fails", async (_, answers) => {
    for (const answer of answers) fetchMock.mockResolvedValueOnce(answer);
    render(<InvitationPage code="c0de-1" />);
    if (answers.length > 1) fireEvent.click(await screen.findByText('Join Event'));
    await screen.findByRole('heading', { name: 'Invitation Not Valid' });
    expect(screen.getByText('This invitation is not valid any more.')).toBeTruthy();
    expect(screen.getByText('My Events').getAttribute('href')).toBe('#/');
    expect(screen.queryByText('Join Event')).toBeNull();
  });
});

describe('request paths', () => {
  it.each([
    ['a code as the address carries it', () => render(<InvitationPage code="a%2Fb" />), '/api/invite/a%2Fb'],
    ['a code with path characters', () => previewInvitation('../me?x#'), '/api/invite/..%2Fme%3Fx%23'],
    ['an event id with path characters', () => listInvitations('ev/../x'), '/api/events/ev%2F..%2Fx/invites'],
  ])('encode %s', async (_, call, path) => {
    fetchMock.mockImplementation(async () => json(404, { error: 'Not found.' }));
    void Promise.resolve(call()).catch(() => undefined);
    await waitFor(() => expect(fetchMock).toHaveBeenCalled());
    expect(String(fetchMock.mock.calls[0][0])).toBe(path);
  });
});
