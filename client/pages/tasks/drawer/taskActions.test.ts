import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { TaskRecord } from '../../../model';

const toast = vi.fn();
const uploadEventFile = vi.fn();
vi.mock('../../../service', async () => ({
  ...(await vi.importActual('../../../service/textLimits')),
  toast: (...a: unknown[]) => toast(...a),
  uploadEventFile: (...a: unknown[]) => uploadEventFile(...a),
}));

const { attachTaskFile, blockTask, changeTaskStatus, recordDecision, requestChanges } = await import('./taskActions');

function fakeStore(result: Record<string, unknown> = { ok: true }) {
  return {
    eid: 'ev1',
    put: vi.fn(async () => ({ cid: 'c', ...result })),
    patch: vi.fn(async () => ({ cid: 'c', ...result })),
    del: vi.fn(async () => ({ cid: 'c', ok: true })),
    act: vi.fn(async () => ({ cid: 'c', ...result })),
  };
}

const task: TaskRecord = { id: 'ta1', title: 'Book band', proofIds: ['fi0'] };

beforeEach(() => {
  toast.mockReset();
  uploadEventFile.mockReset();
});

describe('record decision', () => {
  it.each([
    ['a cancelled prompt records nothing', null, { ok: true }, false, null],
    ['an accepted decision says so', 'Jazz trio', { ok: true }, true, 'Jazz trio'],
    ['an empty answer is recorded with an empty choice', '', { ok: true }, true, ''],
    ['a refused decision says nothing (the store shows the error)', 'x', { ok: false, error: 'No.' }, false, 'x'],
    ['a decision only queued offline is not yet recorded', 'x', { ok: true, queued: true }, false, 'x'],
  ])('%s', async (_name, answer, result, toasted, choice) => {
    const st = fakeStore(result);
    await recordDecision(st as never, task, 'u1', () => answer);
    if (choice === null) expect(st.put).not.toHaveBeenCalled();
    else
      expect(st.put).toHaveBeenCalledWith(
        'decision',
        expect.objectContaining({ title: 'Decision on Book band', choice, taskId: 'ta1', approvedBy: 'u1' }),
      );
    expect(toast.mock.calls).toEqual(toasted ? [['Decision recorded.', 'ok']] : []);
  });

  it('titles a decision on a task of the longest title within the limit of a text', async () => {
    const st = fakeStore({ ok: true });
    await recordDecision(st as never, { ...task, title: 'x'.repeat(10_000) }, 'u1', () => 'Jazz trio');
    const title = (st.put.mock.calls[0] as unknown[])[1] as { title: string };
    expect(title.title).toBe(`Decision on ${'x'.repeat(10_000 - 'Decision on '.length)}`);
  });
});

describe('status changes', () => {
  it('tells when the service chose approval, and sends notes only when given', async () => {
    const st = fakeStore({ ok: true, status: 'awaiting_approval' });
    await changeTaskStatus(st as never, task, 'completed', { proofNote: '' });
    expect(st.patch).toHaveBeenCalledWith('task', 'ta1', { status: 'completed', proofNote: '' });
    expect(toast).toHaveBeenCalledWith('Marked done and sent for approval.', 'ok');
  });

  it('asks before blocking and requesting changes; cancel sends nothing, an empty reason still blocks', () => {
    const st = fakeStore();
    blockTask(st as never, task, () => null);
    requestChanges(st as never, task, () => '');
    requestChanges(st as never, task, () => null);
    expect(st.patch).not.toHaveBeenCalled();
    blockTask(st as never, task, () => '');
    expect(st.patch).toHaveBeenCalledWith('task', 'ta1', { status: 'blocked', blockedReason: '' });
    requestChanges(st as never, task, () => 'Bigger stage');
    expect(st.patch).toHaveBeenLastCalledWith('task', 'ta1', { status: 'in_progress', statusNote: 'Bigger stage' });
  });
});

describe('attaching files', () => {
  const file = new File(['x'], 'proof.png', { type: 'image/png' });

  it('adds proof to the list and says so', async () => {
    uploadEventFile.mockResolvedValue({ id: 'fi1' });
    const st = fakeStore();
    await attachTaskFile(st as never, task, file, true);
    expect(uploadEventFile).toHaveBeenCalledWith('ev1', file, 'task:ta1');
    expect(st.patch).toHaveBeenCalledWith('task', 'ta1', { proofIds: ['fi0', 'fi1'] });
    expect(toast).toHaveBeenCalledWith('Uploaded proof.png', 'ok');
  });

  it('a failed upload shows its message and changes nothing', async () => {
    uploadEventFile.mockRejectedValue(new Error('The file is too large (limit 25 MB).'));
    const st = fakeStore();
    await attachTaskFile(st as never, task, file, true);
    expect(st.patch).not.toHaveBeenCalled();
    expect(toast.mock.calls).toEqual([['The file is too large (limit 25 MB).', 'bad']]);
  });
});
