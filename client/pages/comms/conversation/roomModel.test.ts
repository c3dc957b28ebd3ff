import { describe, expect, it } from 'vitest';
import { linkify } from './linkify';
import { decodeRoomId, roomMessages, startsNewDay, typingLine } from './roomModel';
import { makeState } from '../../../testing/state';

describe('linkify', () => {
  it.each([
    [
      'see https://x.io/a, then',
      [{ text: 'see ' }, { text: 'https://x.io/a,', href: 'https://x.io/a,' }, { text: ' then' }],
    ],
    ['end http://a.b.', [{ text: 'end ' }, { text: 'http://a.b.', href: 'http://a.b.' }]],
    ['HTTPS://LOUD.IO stays', [{ text: 'HTTPS://LOUD.IO stays' }]],
    ['javascript:alert(1)', [{ text: 'javascript:alert(1)' }]],
    [
      'x https://a https://b',
      [
        { text: 'x ' },
        { text: 'https://a', href: 'https://a' },
        { text: ' ' },
        { text: 'https://b', href: 'https://b' },
      ],
    ],
    ['line\nhttps://a\nnext', [{ text: 'line\n' }, { text: 'https://a', href: 'https://a' }, { text: '\nnext' }]],
  ])('%j', (text, runs) => {
    expect(linkify(text)).toEqual(runs);
  });
});

describe('room model', () => {
  const midnight = Date.UTC(2026, 5, 20);
  const s = makeState({
    member: [
      { id: 'u1', userId: 'u1', name: 'Ann' },
      { id: 'u2', userId: 'u2', name: 'Bo' },
    ],
    message: [
      { id: 'm3', room: 'task:t1', text: 'after', ts: midnight + 60_000 },
      { id: 'm1', room: 'task:t1', text: 'before', ts: midnight - 60_000 },
      { id: 'm2', room: 'event', text: 'elsewhere', ts: midnight },
      { id: 'm4', room: 'task:t1', text: 'gone', ts: midnight, del: true },
      { id: 'm5', room: 'task:t1', text: 'same day', ts: midnight + 120_000 },
    ],
  });

  it('orders the room’s live messages and separates days (device time zone)', () => {
    const list = roomMessages(s, 'task:t1');
    expect(list.map((m) => m.id)).toEqual(['m1', 'm3', 'm5']);
    expect(list.map((_, i) => startsNewDay(list, i))).toEqual([true, true, false]);
  });

  it('shows typing marks younger than 4 s that are not mine', () => {
    const now = 10_000;
    const marks = [
      { uid: 'u1', at: now - 100 },
      { uid: 'u2', at: now - 3999 },
      { uid: 'u3', at: now - 4000 },
    ];
    expect(typingLine(s, marks, 'u1', now)).toBe('Bo typing…');
    expect(typingLine(s, [], 'u1', now)).toBe('');
  });

  it('refuses malformed room ids instead of throwing', () => {
    expect(decodeRoomId('%E0%A4%A')).toBeNull();
    expect(decodeRoomId('task%3At1')).toBe('task:t1');
  });
});
