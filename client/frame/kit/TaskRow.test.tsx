// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from 'vitest';
import { cleanup, render } from '@testing-library/preact';
import * as service from '../../service';
import type { TaskRecord } from '../../model';
import { TaskRow } from './TaskRow';

vi.mock('../../service', async (original) => ({
  ...(await original<typeof import('../../service')>()),
  currentEventStore: vi.fn(),
}));

const s = {
  meta: { title: 'Gala', start: 0, end: 0, tz: 'UTC' },
  member: { u1: { id: 'u1', userId: 'u1', name: 'Ada', role: 'admin' } },
  activity: { ac1: { id: 'ac1', title: 'Venue', icon: '🏛' } },
};
vi.mocked(service.currentEventStore).mockReturnValue({ eid: 'ev1', me: 'u1', s } as unknown as service.EventStore);
afterEach(cleanup);

const past = Date.now() - 3 * 3_600_000;
const row = (t: Partial<TaskRecord>, extra?: string) =>
  render(<TaskRow t={{ id: 't1', title: 'Book band', ...t } as TaskRecord} extra={extra} />).container.querySelector(
    'a',
  )!;

describe('task row', () => {
  test('an open task past its due time is late: red edge and "Overdue ·"', () => {
    const a = row(
      { status: 'in_progress', due: past, ownerId: 'u1', activityId: 'ac1', critical: true, priority: 'urgent' },
      '40%',
    );
    expect(a.className).toBe('item late crit');
    expect(a.getAttribute('href')).toBe('#/e/ev1/task/t1');
    expect(a.querySelector('.m')!.textContent).toMatch(/^🏛 Venue👤 AdaOverdue · .+ \(3 h ago\)‼ UrgentCritical40%$/);
    expect(a.querySelector('.chip.bad')!.textContent).toMatch(/^Overdue · /);
  });

  test('a completed task past its due time is not late; no owner reads Unassigned', () => {
    const a = row({ status: 'completed', due: past });
    expect(a.className).toBe('item');
    expect(a.querySelector('.m')!.textContent).toMatch(/^👤 UnassignedDue .+ \(3 h ago\)$/);
  });

  test('a missing activity leaves only the space', () => {
    const a = row({ activityId: 'gone' });
    expect(a.querySelector('.m span')!.textContent).toBe(' ');
  });
});
