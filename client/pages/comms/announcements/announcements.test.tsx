// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/preact';
import { AnnouncementsPage } from './AnnouncementsPage';
import { routeProps } from '../../../testing/routeProps';
import { openTestEvent, sentOps } from '../../../testing/store';
import { makeState } from '../../../testing/state';
import type { AnnouncementRecord, MemberRecord } from '../../../model';

const H = 3_600_000;
const NOW = Date.now();

function seed(role: 'admin' | 'member', announcements: AnnouncementRecord[]) {
  const member = (userId: string, r: MemberRecord['role'], name: string) => ({ userId, role: r, name });
  const state = makeState({
    member: [
      member('u1', role, 'Ann'),
      member('u2', 'member', 'Bob'),
      member('u3', 'member', 'Carl'),
      member('u4', 'guest', 'Gus'),
    ],
    activity: [{ id: 'ac1', title: 'Food', ownerId: 'u2' }],
    announcement: announcements,
  });
  return openTestEvent(state, 'u1');
}

const ann = (id: string, fields: Partial<AnnouncementRecord>): AnnouncementRecord => ({
  id,
  title: `Title ${id}`,
  body: `Body ${id}`,
  by: 'u1',
  ts: NOW,
  ackRequired: true,
  audience: { type: 'all', ids: [] },
  ...fields,
});

const card = (id: string) => document.getElementById(`a-${id}`)!;

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('announcements page', () => {
  it('lists newest first, dims expired ones and highlights the routed one', () => {
    seed('member', [
      ann('an1', { ts: NOW - 3 * H }),
      ann('an2', { ts: NOW - H, expires: NOW - 1000 }),
      ann('an3', { ts: NOW - 2 * H, expires: NOW + H }),
    ]);
    render(<AnnouncementsPage {...routeProps('#/e/ev1/announcements/an3')} />);
    const ids = [...document.querySelectorAll('[id^="a-"]')].map((el) => el.id);
    expect(ids).toEqual(['a-an2', 'a-an3', 'a-an1']);
    expect(card('an2').style.opacity).toBe('0.55');
    expect(card('an2').textContent).toContain(' · Expired');
    expect(card('an3').textContent).toContain(' · Until ');
    expect(card('an3').style.borderColor).toBe('var(--aqua)');
  });

  it('shows a lead the tally of the real audience; a member sees neither tally nor lead buttons', () => {
    const list = [
      ann('an1', { acks: { u2: NOW - 2 * H } }),
      ann('an2', { audience: { type: 'activity', ids: ['ac1'] }, ts: NOW - H }),
    ];
    seed('admin', list);
    const { unmount } = render(<AnnouncementsPage {...routeProps('#/e/ev1/announcements')} />);
    expect(card('an1').textContent).toContain('1/3 acknowledged — Bob');
    expect(card('an1').textContent).toContain('Not yet: Carl');
    expect(card('an2').textContent).toContain('0/1 acknowledged');
    expect(card('an2').textContent).toContain('Not yet: Bob');
    expect(within(card('an1')).getByText('Expire')).toBeTruthy();
    unmount();

    seed(
      'member',
      list.map((a) => ({ ...a, by: 'u3' })),
    );
    render(<AnnouncementsPage {...routeProps('#/e/ev1/announcements')} />);
    expect(card('an1').textContent).not.toContain('acknowledged —');
    expect(screen.queryByText('Expire')).toBeNull();
    expect(screen.queryByText('+ Announcement')).toBeNull();
    expect(within(card('an1')).getByText('Acknowledge')).toBeTruthy();
  });

  it('acknowledges through the action and shows my acknowledgement once the service has it', () => {
    const { socket } = seed('member', [ann('an1', { by: 'u3', acks: {} }), ann('an2', { acks: { u1: NOW - 2 * H } })]);
    render(<AnnouncementsPage {...routeProps('#/e/ev1/announcements')} />);
    fireEvent.click(within(card('an1')).getByText('Acknowledge'));
    expect(sentOps(socket).at(-1)).toMatchObject({ op: 'act', id: 'an1' });
    expect(card('an2').textContent).toContain('✓ You acknowledged 2 h ago');
  });

  it('deletes only after the confirm dialog says yes', () => {
    const { socket } = seed('admin', [ann('an1', {})]);
    render(<AnnouncementsPage {...routeProps('#/e/ev1/announcements')} />);
    vi.stubGlobal('confirm', () => false);
    fireEvent.click(screen.getByText('Delete'));
    expect(sentOps(socket).filter((op) => op.op === 'del')).toEqual([]);
    vi.stubGlobal('confirm', () => true);
    fireEvent.click(screen.getByText('Delete'));
    expect(
      sentOps(socket)
        .filter((op) => op.op === 'del')
        .map((op) => op.id),
    ).toEqual(['an1']);
  });

  it('opens the composer for new=1; Publish needs a title and a message and sends the chosen audience', () => {
    const { socket } = seed('member', []);
    render(<AnnouncementsPage {...routeProps('#/e/ev1/announcements?new=1')} />);
    const dialog = screen.getByRole('dialog', { name: 'New Announcement' });
    const publish = within(dialog).getByText('Publish') as HTMLButtonElement;
    fireEvent.input(within(dialog).getByLabelText('Title'), { target: { value: 'Doors' } });
    expect(publish.disabled).toBe(true);
    fireEvent.input(within(dialog).getByLabelText('Message'), { target: { value: '  ' } });
    expect(publish.disabled).toBe(false);
    fireEvent.change(within(dialog).getByLabelText('Audience'), { target: { value: 'people' } });
    const people = within(dialog).getByLabelText('People') as HTMLSelectElement;
    expect([...people.options].map((o) => o.textContent)).toEqual(['Ann', 'Bob', 'Carl', 'Gus']);
    people.options[1]!.selected = true;
    fireEvent.change(people);
    fireEvent.change(within(dialog).getByLabelText('Audience'), { target: { value: 'activity' } });
    fireEvent.click(publish);
    const put = sentOps(socket).find((op) => op.kind === 'announcement')!;
    expect(put.data).toMatchObject({ title: 'Doors', priority: 'important', ackRequired: true });
    expect(put.data!.audience).toEqual({ type: 'activity', ids: [] });
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
