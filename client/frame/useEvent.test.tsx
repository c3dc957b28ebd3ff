// @vitest-environment happy-dom
import { cleanup, render } from '@testing-library/preact';
import { afterEach, expect, test, vi } from 'vitest';
import { makeState } from '../testing/state';
import { openTestEvent } from '../testing/store';
import { useEvent, useEventRecords, useEventRecordStamps } from './useEvent';
import { drawChange } from '../testing/draws';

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
    await drawChange(step);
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

test('a view of one record also draws for the service stamping that record, and for nothing else besides the records', async () => {
  const { st, socket } = openTestEvent(
    makeState({
      task: [
        { id: 'ta1', status: 'not_started' },
        { id: 'ta2', status: 'not_started' },
      ],
    }),
    'u1',
  );
  let draws = 0;
  const Stamps = () => {
    draws++;
    const { s } = useEventRecordStamps('task', 'ta1');
    return <p>{`${s.task.ta1!.status} ${String(s.task.ta1!.ver)}`}</p>;
  };
  const { container } = render(<Stamps />);
  const drawsAfter = async (step: () => void) => {
    const before = draws;
    await drawChange(step);
    return draws - before;
  };
  const ack = (n: number) => ({ t: 'ack', results: [{ cid: socket.sentOfType('ops')[n].ops[0].cid, ok: true }] });
  const confirmed = (id: string, status: string, ver: number) => ({
    kind: 'task',
    id,
    data: { id, title: id, status, ver, upd: ver * 10, history: [] },
  });

  // [step, draws]: my change, its acknowledgement, its stamps, another record's stamps, someone's change.
  const steps: Array<[() => void, number]> = [
    [() => void st.patch('task', 'ta1', { status: 'in_progress' }), 1],
    [() => socket.receive(ack(0)), 0],
    [() => socket.receive({ t: 'delta', seq: 2, changes: [confirmed('ta1', 'in_progress', 2)] }), 1],
    [() => socket.receive({ t: 'presence', online: ['u1', 'u2'] }), 0],
    [() => void st.patch('task', 'ta2', { status: 'pending' }), 1],
    [() => socket.receive(ack(1)), 0],
    [() => socket.receive({ t: 'delta', seq: 3, changes: [confirmed('ta2', 'pending', 2)] }), 0],
    [() => socket.receive({ t: 'delta', seq: 4, changes: [confirmed('ta2', 'blocked', 3)] }), 1],
  ];
  for (const [step, expected] of steps) expect(await drawsAfter(step)).toBe(expected);
  expect(container.textContent).toBe('in_progress 2');
});
