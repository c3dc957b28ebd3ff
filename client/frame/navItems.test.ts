import { describe, expect, test } from 'vitest';
import type { MemberRecord, RoleId } from '../model';
import { activeNavKey, NAV_ITEMS, visibleNavItems } from './navItems';
import { connectionText } from './ConnectionPill';
import { lookupPage } from './pageTable';

const member = (role: RoleId) => ({ id: 'u1', userId: 'u1', role }) as MemberRecord;
const labels = (m?: MemberRecord) => visibleNavItems(m).map((i) => i.label);
const NINE = [
  'Dashboard',
  'My Day',
  'Tasks',
  'Schedule',
  'Chat',
  'Announcements',
  'Notifications',
  'Contacts',
  'Settings',
];

describe('navigation by role', () => {
  test('leads see all twenty rows; vendors and members every row but Budget', () => {
    expect(labels(member('admin'))).toHaveLength(20);
    expect(labels(member('coordinator'))).toEqual(NAV_ITEMS.map((i) => i.label));
    for (const role of ['vendor', 'member'] as const) {
      expect(labels(member(role))).toEqual(NAV_ITEMS.map((i) => i.label).filter((l) => l !== 'Budget'));
    }
  });

  test('guests, viewers and people without a member record see the nine open rows', () => {
    expect(labels(member('guest'))).toEqual(NINE);
    expect(labels(member('viewer'))).toEqual(NINE);
    expect(labels(undefined)).toEqual(NINE);
  });

  test('a task or approval route highlights Tasks and opens the task page', () => {
    const table = { tasks: () => null, '': () => null };
    expect(activeNavKey('task')).toBe('tasks');
    expect(activeNavKey('approvals')).toBe('tasks');
    expect(lookupPage(table, 'task')).toBe(table.tasks);
    expect(lookupPage(table, 'approvals')).toBe(table.tasks);
    expect(lookupPage(table, '')).toBe(table['']);
    expect(lookupPage(table, 'budget')).toBeUndefined();
    expect(lookupPage(table, 'toString')).toBeUndefined();
  });
});

test.each([
  ['online', 0, ' Live'],
  ['connecting', 2, 'Connecting…'],
  ['offline', 0, '⚠ Offline · showing saved copy'],
  ['offline', 1, '⚠ Offline · 1 change waiting'],
  ['offline', 3, '⚠ Offline · 3 changes waiting'],
])('the connection pill for %s with %i waiting reads %s', (conn, waiting, text) => {
  expect(connectionText(conn, waiting)).toBe(text);
});
