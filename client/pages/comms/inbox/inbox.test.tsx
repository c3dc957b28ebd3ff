// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { ActivityFeedPage } from './ActivityFeedPage';
import { NotificationsPage } from './NotificationsPage';
import { openTestEvent } from '../../../testing/store';
import { makeState } from '../../../testing/state';
import type { NotificationRecord } from '../../../service';

const NOW = Date.now();

function seed(notifs: NotificationRecord[], feed: object[] = []) {
  const { st, socket } = openTestEvent(
    makeState({ task: [{ id: 'ta1', title: 'Book band' }], member: [{ userId: 'u1', role: 'member', name: 'Ann' }] }),
    'u1',
  );
  socket.receive({ t: 'snap', seq: 2, me: 'u1', online: [], feed, notifs, state: st.s });
  return { st, socket };
}

afterEach(cleanup);

const rows = () => [...document.querySelectorAll('.notif')];

describe('notification inbox', () => {
  const list: NotificationRecord[] = [
    { id: 'n1', type: 'message', title: 'Bob', link: 'chat/event?m=me1', ts: NOW - 60_000, count: 4, prio: 'high' },
    { id: 'n2', type: 'checklist', title: 'Item done', link: '#/task/ta1', ts: NOW - 120_000 },
    { id: 'n3', type: 'task', title: 'Read one', link: 'task/ta1', ts: NOW - 180_000, read: NOW - 1000 },
    { id: 'n4', type: 'system', title: 'No link', ts: NOW - 240_000 },
    { id: 'n5', type: 'system', title: 'Odd link', link: 'javascript:alert(1)', ts: NOW - 300_000 },
    { id: 'n6', type: 'system', title: 'Far link', link: 'https://evil.example/x', ts: NOW - 360_000 },
  ];

  it('turns every link into a route of this event and shows a linkless one as plain text', () => {
    seed(list);
    render(<NotificationsPage />);
    const hrefs = rows().map((el) => (el.tagName === 'A' ? el.getAttribute('href') : null));
    expect(hrefs).toEqual([
      '#/e/ev1/chat/event?m=me1',
      '#/e/ev1/task/ta1',
      '#/e/ev1/task/ta1',
      null,
      '#/e/ev1/javascript:alert(1)',
      '#/e/ev1/https://evil.example/x',
    ]);
    expect(rows()[0]!.textContent).toContain('Bob 4 high');
  });

  it('filters by tab, counts unread on its tab, and marks all read at once', async () => {
    const { socket } = seed(list);
    render(<NotificationsPage />);
    fireEvent.click(screen.getByRole('tab', { name: 'Tasks' }));
    expect(rows().map((el) => el.querySelector('b')!.textContent)).toEqual(['Item done', 'Read one']);
    expect(screen.getByRole('tab', { name: 'Unread (5)' })).toBeTruthy();
    fireEvent.click(screen.getByText('Mark All Read'));
    await screen.findByRole('tab', { name: 'Unread (0)' });
    expect(document.querySelectorAll('.notif[style*="gold"]').length).toBe(0);
    expect(socket.sentOfType('read').at(-1)).toMatchObject({ all: true });
    fireEvent.click(screen.getByRole('tab', { name: 'Unread (0)' }));
    expect(screen.getByText('No notifications.')).toBeTruthy();
  });

  it('marks one notification read when it is opened', () => {
    const { st } = seed(list);
    render(<NotificationsPage />);
    fireEvent.click(rows()[1]!);
    expect(st.notifs.filter((n) => !n.read).map((n) => n.id)).toEqual(['n1', 'n4', 'n5', 'n6']);
  });
});

describe('activity feed', () => {
  const feed = [
    { seq: 4, ts: NOW, kind: 'vendor', id: 've1', summary: 'Ann added a vendor' },
    { seq: 3, ts: NOW, kind: 'task', id: 'taGone', summary: 'Ann deleted a task' },
    { seq: 2, ts: NOW, kind: 'comment', id: 'co1', summary: 'Ann commented' },
    { seq: 1, ts: NOW, kind: 'task', id: 'ta1', summary: 'Ann created Book band' },
  ];

  it('links live tasks only and narrows by tab', () => {
    seed([], feed);
    render(<ActivityFeedPage />);
    const summaries = () => [...document.querySelectorAll('.feed-entry')].map((el) => el.lastElementChild!.textContent);
    expect(summaries()).toEqual(['Ann added a vendor', 'Ann deleted a task', 'Ann commented', 'Ann created Book band']);
    expect([...document.querySelectorAll('.feed-entry a')].map((a) => a.getAttribute('href'))).toEqual([
      '#/e/ev1/task/ta1',
    ]);
    fireEvent.click(screen.getByRole('tab', { name: 'Tasks' }));
    expect(summaries()).toEqual(['Ann deleted a task', 'Ann commented', 'Ann created Book band']);
    fireEvent.click(screen.getByRole('tab', { name: 'Files' }));
    expect(screen.getByText('Nothing yet.')).toBeTruthy();
  });
});
