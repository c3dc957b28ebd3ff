import { describe, expect, test } from 'vitest';
import type { AnnouncementRecord, TaskRecord } from '../../model';
import { makeState } from '../../testing/state';
import { dashboardAckCards, dayAnnouncements, myAnnouncements } from './announcements';
import { dayLists, onlineNames, vendorChipClass } from './eventDay';
import { greeting, greetingLine, myScheduleToday, tickedChecklist, unreadMessages } from './myDay';
import { activitiesInOrder, attentionList, closeText, idsLink } from './planning';

const MIN = 60_000;
const HOUR = 60 * MIN;
const NOW = Date.UTC(2027, 5, 12, 10);

describe('needs attention', () => {
  test.each([
    ['critical, due in 71 hours', { critical: true, due: NOW + 71 * HOUR }, true],
    ['critical, due in 73 hours', { critical: true, due: NOW + 73 * HOUR }, false],
    ['critical, already overdue', { critical: true, due: NOW - HOUR }, true],
    ['an overdue subtask', { parentId: 'p', due: NOW - MIN }, true],
    ['blocked without a due time', { status: 'blocked' }, true],
    ['awaiting approval', { status: 'awaiting_approval' }, true],
    ['overdue but completed', { status: 'completed', due: NOW - HOUR }, false],
    ['plain, due tomorrow', { due: NOW + 24 * HOUR }, false],
  ] as [string, Partial<TaskRecord>, boolean][])('%s', (_name, fields, listed) => {
    const s = makeState({ task: [{ id: 't1', title: 'T', ...fields }] });
    expect(attentionList(s, NOW).length).toBe(listed ? 1 : 0);
  });

  test('nine candidates: the first eight by due time, undated last, ties in collection order', () => {
    const tasks: TaskRecord[] = [
      { id: 'undated', title: 'u', status: 'blocked' },
      ...[7, 3, 5, 1, 2, 6, 4].map((h) => ({ id: `d${h}`, title: `d${h}`, due: NOW - h * HOUR })),
      { id: 'tieA', title: 'a', status: 'blocked', due: NOW + HOUR },
      { id: 'tieB', title: 'b', status: 'blocked', due: NOW + HOUR },
    ];
    const ids = attentionList(makeState({ task: tasks }), NOW).map((t) => t.id);
    expect(ids).toEqual(['d7', 'd6', 'd5', 'd4', 'd3', 'd2', 'd1', 'tieA']);
  });
});

describe('announcements asking for acknowledgement', () => {
  const ann = (id: string, ts: number, more: Partial<AnnouncementRecord> = {}): AnnouncementRecord => ({
    id,
    title: id,
    body: '',
    ts,
    priority: 'urgent',
    ackRequired: true,
    ...more,
  });

  test('an urgent one older than three newer non-normal ones gets no dashboard card; normal ones never do', () => {
    const s = makeState({
      announcement: [
        ann('old', 1),
        ann('n1', 2, { priority: 'important', ackRequired: false }),
        ann('n2', 3, { priority: 'critical', acks: { u1: 5 } }),
        ann('n3', 4),
        ann('normal', 9, { priority: 'normal' }),
        ann('expired', 10, { expires: NOW - 1 }),
      ],
    });
    expect(dashboardAckCards(s, 'u1', NOW).map((a) => a.id)).toEqual(['n3']);
    expect(dayAnnouncements(s, NOW).map((a) => a.id)).toEqual(['normal', 'n3', 'n2']);
  });

  test('My Day lists a normal one until I acknowledge it, an urgent one also afterwards', () => {
    const before = makeState({ announcement: [ann('normal', 1, { priority: 'normal' }), ann('urgent', 2)] });
    expect(myAnnouncements(before, 'u1', NOW).map((a) => a.id)).toEqual(['urgent', 'normal']);
    const after = makeState({
      announcement: [ann('normal', 1, { priority: 'normal', acks: { u1: 3 } }), ann('urgent', 2, { acks: { u1: 3 } })],
    });
    expect(myAnnouncements(after, 'u1', NOW).map((a) => a.id)).toEqual(['urgent']);
  });
});

describe('command centre lists', () => {
  const item = (id: string, start: number, more = {}) => ({
    id,
    title: id,
    start,
    status: 'planned' as const,
    ...more,
  });

  test('an item without an end is on now for 30 minutes, late after 5 minutes, gone once done', () => {
    const s = (status = 'planned') => makeState({ schedule: [item('a', NOW - 6 * MIN, { status })] });
    expect(dayLists(s(), NOW)).toMatchObject({ now: [{ id: 'a' }], lateItems: [{ id: 'a' }] });
    expect(dayLists(s(), NOW - 2 * MIN)).toMatchObject({ now: [{ id: 'a' }], lateItems: [] });
    expect(dayLists(s(), NOW + 24 * MIN).now).toEqual([]);
    const done = dayLists(s('done'), NOW);
    expect([done.now, done.next, done.lateItems]).toEqual([[], [], []]);
  });

  test('a live item stays on now after its end; only four planned items are next; cancelled ones are nowhere', () => {
    const s = makeState({
      schedule: [
        item('live', NOW - 3 * HOUR, { status: 'live', end: NOW - 2 * HOUR }),
        ...[1, 2, 3, 4, 5].map((h) => item(`n${h}`, NOW + h * HOUR)),
        item('gone', NOW + 30 * MIN, { status: 'cancelled' }),
      ],
    });
    const lists = dayLists(s, NOW);
    expect(lists.now.map((i) => i.id)).toEqual(['live']);
    expect(lists.next.map((i) => i.id)).toEqual(['n1', 'n2', 'n3', 'n4']);
  });

  test('a critical task overdue by a day is late and critical; one due in five hours is neither', () => {
    const s = makeState({
      task: [
        { id: 'late', title: 'L', critical: true, due: NOW - 24 * HOUR },
        { id: 'soon', title: 'S', critical: true, due: NOW + 3 * HOUR },
        { id: 'later', title: 'X', critical: true, due: NOW + 5 * HOUR },
      ],
    });
    const lists = dayLists(s, NOW);
    expect(lists.lateTasks.map((t) => t.id)).toEqual(['late']);
    expect(lists.critical.map((t) => t.id)).toEqual(['late', 'soon']);
  });

  test.each([
    ['booked and past its arrival', { status: 'booked', arrival: NOW - MIN }, 'chip bad'],
    ['booked, arriving later', { status: 'booked', arrival: NOW + MIN }, 'chip'],
    ['arrived', { status: 'arrived', arrival: NOW - MIN }, 'chip ok'],
    ['done', { status: 'done' }, 'chip ok'],
  ] as const)('vendor %s', (_name, fields, cls) => {
    expect(vendorChipClass({ id: 'v', name: 'V', ...fields }, NOW)).toBe(cls);
  });

  test('online names leave out people without a member record', () => {
    const s = makeState({
      member: [
        { userId: 'u1', name: 'Ana' },
        { userId: 'u2', name: 'Ben' },
      ],
    });
    expect(onlineNames(s, [])).toBe('only you');
    expect(onlineNames(s, ['stranger'])).toBe('only you');
    expect(onlineNames(s, ['u2', 'stranger', 'u1'])).toBe('Ben, Ana');
  });
});

describe('My Day', () => {
  test.each([
    [11, 'Good Morning'],
    [12, 'Good Afternoon'],
    [16, 'Good Afternoon'],
    [17, 'Good Evening'],
  ])('at %s:00 the greeting is %s', (hour, text) => expect(greeting(hour)).toBe(text));

  test.each([
    ['Ana María López', 'Good Afternoon, Ana'],
    ['', 'Good Afternoon,'],
    [undefined, 'Good Afternoon,'],
  ])('greeting for %j', (name, line) => expect(greetingLine(13, name)).toBe(line));

  test('my schedule today: mine or guest-visible, whatever the status, today only, by start', () => {
    const today = Date.UTC(2027, 5, 12);
    const s = makeState({
      schedule: [
        { id: 'other', title: 'o', start: today + 9 * HOUR, ownerId: 'u2' },
        { id: 'shown', title: 's', start: today + 11 * HOUR, ownerId: 'u2', guestVisible: true, status: 'cancelled' },
        { id: 'mine', title: 'm', start: today + 8 * HOUR, ownerId: 'u1' },
        { id: 'tomorrow', title: 't', start: today + 24 * HOUR, ownerId: 'u1' },
      ],
    });
    expect(myScheduleToday(s, 'u1', NOW).map((i) => i.id)).toEqual(['mine', 'shown']);
  });

  test('ticking one of two items sends the whole checklist with only that item done', () => {
    const task: TaskRecord = {
      id: 't1',
      title: 'T',
      checklist: [
        { id: 'c1', text: 'a', assignee: 'u1' },
        { id: 'c2', text: 'b', assignee: 'u1' },
      ],
    };
    expect(tickedChecklist(task, 'c2')).toEqual([
      { id: 'c1', text: 'a', assignee: 'u1' },
      { id: 'c2', text: 'b', assignee: 'u1', done: true },
    ]);
    expect(task.checklist![1].done).toBeUndefined();
  });

  test('unread message notifications only', () => {
    const n = [
      { id: '1', type: 'message' as const },
      { id: '2', type: 'message' as const, read: 5 },
      { id: '3', type: 'task' as const },
    ];
    expect(unreadMessages(n).map((x) => x.id)).toEqual(['1']);
  });
});

describe('planning texts and links', () => {
  test.each([
    [1, 'The event is over. 1 item left: final payments, returns, thank-yous, photos and feedback.'],
    [0, 'The event is over. 0 items left: final payments, returns, thank-yous, photos and feedback.'],
  ])('close card with %s open', (n, text) => expect(closeText(n)).toBe(text));

  test('a factor with 55 ids links to the first 40', () => {
    const ids = Array.from({ length: 55 }, (_, i) => `t${i}`);
    expect(idsLink(ids, 40)).toBe(`tasks?ids=${ids.slice(0, 40).join(',')}`);
  });

  test('activities by order, missing order as 0, ties in collection order', () => {
    const s = makeState({
      activity: [
        { id: 'b', title: 'b', order: 1 },
        { id: 'none', title: 'n' },
        { id: 'a', title: 'a', order: 0 },
      ],
    });
    expect(activitiesInOrder(s).map((a) => a.id)).toEqual(['none', 'a', 'b']);
  });
});
