import { describe, expect, it, vi } from 'vitest';
import { makeState } from '../../../testing/state';

const toast = vi.fn();
vi.mock('../../../service', () => ({ toast: (...a: unknown[]) => toast(...a) }));
const { moveTask } = await import('./moveTask');

describe('moving a card', () => {
  const s = makeState({ task: [{ id: 'ta1', status: 'in_progress' }] });

  it('sends nothing for its own status or a task that is gone', async () => {
    const st = { patch: vi.fn() };
    await moveTask(st as never, s, 'ta1', 'in_progress');
    await moveTask(st as never, s, 'nope', 'completed');
    expect(st.patch).not.toHaveBeenCalled();
  });

  it('sends the status alone, and tells when the service chose approval', async () => {
    const st = { patch: vi.fn(async () => ({ ok: true, status: 'awaiting_approval' })) };
    await moveTask(st as never, s, 'ta1', 'completed');
    expect(st.patch).toHaveBeenCalledWith('task', 'ta1', { status: 'completed' });
    expect(toast).toHaveBeenCalledWith('Sent for approval.', 'ok');
  });

  it('says nothing while the answer is only queued offline', async () => {
    toast.mockReset();
    const st = { patch: vi.fn(async () => ({ ok: true, queued: true })) };
    await moveTask(st as never, s, 'ta1', 'completed');
    expect(toast).not.toHaveBeenCalled();
  });
});
