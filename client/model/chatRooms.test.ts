import { describe, expect, it } from 'vitest';
import {
  chatRoomList,
  notificationPath,
  roomNotificationMatch,
  roomUnreadCount,
  unreadCountsByRoom,
} from './chatRooms';
import { makeState, task } from '../testing/state';
import type { MessageRecord, RoleId } from './types';

const msg = (id: string, room: string, ts: number, by = 'u2'): MessageRecord => ({ id, room, text: id, ts, by });

describe('chatRoomList', () => {
  const people = (role: RoleId) => [
    { userId: 'u1', name: 'Me', role },
    { userId: 'u2', name: 'Lead', role: 'coordinator' as RoleId },
  ];
  const rooms = {
    activity: [
      { id: 'ac1', title: 'Food', memberIds: ['u1'] },
      { id: 'ac2', title: 'Music' },
    ],
    task: [task('ta1', { ownerId: 'u1' }), task('ta2'), task('ta3')],
    message: [
      msg('m1', 'task:ta2', 50),
      msg('m2', 'dm:u1:u2', 10),
      msg('m3', 'dm:u2:u3', 99),
      msg('m4', 'dm:u10:u2', 98),
      msg('m5', 'guests', 5),
    ],
  };

  it.each([
    // A guest: the guests room and direct rooms only.
    ['guest', ['dm:u1:u2', 'guests']],
    // A viewer: the event room and direct rooms.
    ['viewer', ['event', 'dm:u1:u2']],
    // A member: rooms canAccessRoom allows, by newest message; no guests room.
    ['member', ['event', 'dm:u1:u2', 'act:ac1', 'task:ta1']],
    // A lead: every activity room, task rooms with messages or involvement, guests room.
    ['coordinator', ['event', 'task:ta2', 'dm:u1:u2', 'guests', 'act:ac1', 'act:ac2', 'task:ta1']],
  ] as [RoleId, string[]][])('a %s lists %j', (role, expected) => {
    const state = makeState({ member: people(role), ...rooms });
    expect(chatRoomList(state, state.member.u1, 'u1')).toEqual(expected);
  });

  it('keeps the event room first and lists a room once, by its newest message', () => {
    const state = makeState({
      member: people('coordinator'),
      activity: [{ id: 'ac1', title: 'Food' }],
      message: [msg('a', 'act:ac1', 100), msg('b', 'event', 1), msg('c', 'act:ac1', 300), msg('d', 'guests', 200)],
    });
    expect(chatRoomList(state, state.member.u1, 'u1')).toEqual(['event', 'act:ac1', 'guests']);
  });

  it('breaks ties in listing order and keeps quiet rooms in listing order after the rest', () => {
    const state = makeState({
      member: people('coordinator'),
      task: ['ta1', 'ta2', 'ta3', 'ta4', 'ta5', 'ta6'].map((id) => task(id, { ownerId: 'u1' })),
      message: [msg('a', 'task:ta4', 20), msg('b', 'task:ta2', 20), msg('c', 'task:ta5', 30), msg('d', 'task:ta5', 1)],
    });
    // Listing order: guests, ta1…ta6; ta2 and ta4 tie at 20 and keep it.
    const expected = ['event', 'task:ta5', 'task:ta2', 'task:ta4', 'guests', 'task:ta1', 'task:ta3', 'task:ta6'];
    expect(chatRoomList(state, state.member.u1, 'u1')).toEqual(expected);
  });
});

describe('room notifications', () => {
  it.each([
    ['chat/task%3Ata1?m=x', 'task:ta1', true],
    ['#/chat/task%3Ata1?m=x', 'task:ta1', true],
    ['chat/task%3Ata1', 'task:ta1', true],
    ['chat/task%3Ata12?m=x', 'task:ta1', false],
    ['chat/dm%3Au1%3Au20?m=x', 'dm:u1:u2', false],
    ['chat/dm%3Au1%3Au2?m=x', 'dm:u1:u2', true],
    ['chat/task:ta1?m=x', 'task:ta1', false],
    ['guests', 'guests', false],
    ['tasks?f=event', 'event', false],
    ['x/chat/event', 'event', false],
    ['', 'event', false],
  ])('%j matches %s: %s', (link, room, expected) => {
    expect(roomNotificationMatch({ link }, room)).toBe(expected);
  });

  it('counts unread matches by their count, 1 for none', () => {
    const link = 'chat/event?m=1';
    const notifs = [{ link, count: 3 }, { link }, { link, count: 0 }, { link, count: 5, read: 9 }, {}];
    expect(roomUnreadCount(notifs, 'event')).toBe(5);
  });

  it('counts every room in one pass as each room alone would', () => {
    const notifs = [
      { link: 'chat/event?m=1', count: 2 },
      { link: '#/chat/task%3Ata1?m=2' },
      { link: 'chat/task%3Ata12' },
      { link: 'chat/task%3Ata1', read: 1 },
      { link: 'guests' },
      {},
    ];
    const counts = unreadCountsByRoom(notifs);
    for (const room of ['event', 'task:ta1', 'task:ta12', 'guests', 'dm:u1:u2'])
      expect(counts.get(encodeURIComponent(room)) ?? 0).toBe(roomUnreadCount(notifs, room));
  });
});

describe('notificationPath', () => {
  it.each([
    ['#/task/ta1', 'task/ta1'],
    ['task/ta1', 'task/ta1'],
    ['/announcements/an1', 'announcements/an1'],
    ['//evil.example/x', 'evil.example/x'],
    ['', null],
    ['#/', null],
    [undefined, null],
    [null, null],
  ])('%j leads to %j', (link, path) => {
    expect(notificationPath(link)).toBe(path);
  });
});
