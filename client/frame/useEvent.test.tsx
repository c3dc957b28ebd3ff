// @vitest-environment happy-dom
import { act, cleanup, render } from '@testing-library/preact';
import { afterEach, expect, test, vi } from 'vitest';
import { makeState } from '../testing/state';
import { openTestEvent } from '../testing/store';
import { useEvent, useEventRecords } from './useEvent';

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

test('a view following the records draws once per change; the service confirming it wakes only full views', async () => {
  const { st, socket } = openTestEvent(makeState({ task: [{ id: 'ta1', status: 'not_started' }] }), 'u1');
  const draws = { records: 0, everything: 0 };
  const Records = () => {
    draws.records++;
    return <p>{useEventRecords().s.task.ta1!.status}</p>;
  };
  const Everything = () => {
    draws.everything++;
    return <p>{String(useEvent().s.task.ta1!.ver)}</p>;
  };
  const { container } = render(
    <>
      <Records />
      <Everything />
    </>,
  );
  const shown = () => [...container.querySelectorAll('p')].map((p) => p.textContent);
  const drawsAfter = async (step: () => void) => {
    const before = { ...draws };
    await act(async () => {
      step();
      await Promise.resolve(); // the change signal wakes its listeners in a microtask
    });
    return [draws.records - before.records, draws.everything - before.everything];
  };

  expect(await drawsAfter(() => void st.patch('task', 'ta1', { status: 'in_progress' }))).toEqual([1, 1]);
  const confirmed = { id: 'ta1', title: 'ta1', status: 'in_progress', ver: 2, upd: 5, history: [] };
  expect(
    await drawsAfter(() =>
      socket.receive({ t: 'ack', results: [{ cid: socket.sentOfType('ops')[0].ops[0].cid, ok: true }] }),
    ),
  ).toEqual([0, 1]);
  expect(
    await drawsAfter(() =>
      socket.receive({ t: 'delta', seq: 2, changes: [{ kind: 'task', id: 'ta1', data: confirmed }] }),
    ),
  ).toEqual([0, 1]);
  expect(shown()).toEqual(['in_progress', '2']);
  const changed = { ...confirmed, status: 'blocked', ver: 3 };
  expect(
    await drawsAfter(() =>
      socket.receive({ t: 'delta', seq: 3, changes: [{ kind: 'task', id: 'ta1', data: changed }] }),
    ),
  ).toEqual([1, 1]);
  expect(shown()).toEqual(['blocked', '3']);
});
