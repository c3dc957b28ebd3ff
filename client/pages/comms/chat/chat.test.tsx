// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { ChatPage } from './ChatPage';
import { roomSettingFor } from './roomSettings';
import { routeProps } from '../../../testing/routeProps';
import { openTestEvent, sentOps } from '../../../testing/store';
import { makeState } from '../../../testing/state';

const END = Date.UTC(2026, 6, 1);

function seed(prefs?: object) {
  const state = makeState({
    meta: { title: 'Gala', tz: 'UTC', start: END - 3_600_000, end: END },
    task: [{ id: 'ta1', title: 'Book band', ownerId: 'u1' }],
    member: [
      { userId: 'u1', role: 'member', name: 'Ann Lee', prefs: prefs as never },
      { userId: 'u2', role: 'member', name: 'Bob Roe' },
      { userId: 'u3', role: 'guest', name: 'Gus' },
    ],
    message: [
      { id: 'me1', room: 'event', text: 'hello all', ts: 1000, by: 'u2' },
      { id: 'me2', room: 'dm:u1:u2', text: 'psst', ts: 2000, by: 'u2' },
    ],
  });
  return openTestEvent(state, 'u1');
}

afterEach(() => {
  cleanup();
  location.hash = '';
});

describe('chat page', () => {
  it.each(['%E0%A4%A', 'lobby', 'dm%3Au1', 'task%3A', 'act%3Aa%3Ab'])(
    'shows its empty state for the room segment %s',
    (segment) => {
      seed();
      render(<ChatPage {...routeProps(`#/e/ev1/chat/${segment}`)} />);
      expect(screen.getByText('Pick a conversation.')).toBeTruthy();
      expect(screen.queryByLabelText('Message')).toBeNull();
    },
  );

  it('lists my rooms with previews and badges from my unread notifications', () => {
    const { socket } = seed();
    const notifs = [
      { id: 'n1', link: 'chat/dm%3Au1%3Au2?m=me2', count: 3 },
      { id: 'n2', link: 'chat/dm%3Au1%3Au2?m=me2' },
      { id: 'n3', link: 'chat/dm%3Au1%3Au20?m=x' },
    ];
    for (const n of notifs) socket.receive({ t: 'notif', n: { ...n, type: 'message' } });
    render(<ChatPage {...routeProps('#/e/ev1/chat')} />);
    const entries = [...document.querySelectorAll('.rooms a.card')].map((a) => a.textContent);
    expect(entries).toEqual(['🎉Event ChatBob: hello all', '💬Bob RoeBob: psst4', '☑Book band ChatNo messages yet']);
  });

  it('starts a direct conversation with a member, never offering guests', () => {
    const { socket } = seed();
    socket.receive({ t: 'presence', online: ['u1', 'u2'] });
    render(<ChatPage {...routeProps('#/e/ev1/chat')} />);
    const picker = screen.getByLabelText('Message someone') as HTMLSelectElement;
    expect([...picker.options].map((o) => o.textContent)).toEqual(['Message someone…', 'Bob Roe ● online']);
    fireEvent.change(picker, { target: { value: 'u2' } });
    expect(location.hash).toBe('#/e/ev1/chat/dm%3Au1%3Au2');
  });

  it('stores the room level inside my whole preferences and keeps other rooms', () => {
    const { socket } = seed({ messages: { dm: 'muted' }, rooms: { event: { pref: 'important' } } });
    render(<ChatPage {...routeProps('#/e/ev1/chat/task%3Ata1')} />);
    const select = screen.getByLabelText('Notifications for this conversation') as HTMLSelectElement;
    expect(select.value).toBe('all');
    fireEvent.change(select, { target: { value: 'mentions' } });
    const patch = sentOps(socket).find((op) => op.kind === 'member')!;
    expect(patch.id).toBe('u1');
    expect(patch.data!.prefs).toMatchObject({
      messages: { dm: 'muted' },
      delivery: { inApp: true },
      rooms: { event: { pref: 'important' }, 'task:ta1': { pref: 'mentions' } },
    });
    expect(select.value).toBe('mentions');
  });
});

describe('room settings', () => {
  const now = Date.UTC(2026, 5, 1, 10);
  it.each([
    ['all', END, { pref: 'all' }],
    ['muted', END, { pref: 'muted' }],
    ['mute:60', END, { pref: 'muted', muteUntil: now + 3_600_000 }],
    ['mute:1440', END, { pref: 'muted', muteUntil: now + 86_400_000 }],
    ['mute:-1', END, { pref: 'muted', muteUntil: END }],
    ['mute:-1', undefined, { pref: 'muted' }],
  ])('%s (event end %s) stores %j', (value, end, setting) => {
    expect(roomSettingFor(value, now, end)).toEqual(setting);
  });
});
