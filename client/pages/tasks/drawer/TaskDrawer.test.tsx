// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { options } from 'preact';
import type { VNode } from 'preact';
import type { EventState, MemberRecord, TaskRecord } from '../../../model';
import { TaskDrawer } from './TaskDrawer';
import { acknowledge, openTestEvent, sentOps } from '../../../testing/store';
import { makeState } from '../../../testing/state';
import { drawChange } from '../../../testing/draws';

const people: Record<string, MemberRecord> = {
  lead: { id: 'lead', userId: 'lead', role: 'coordinator', name: 'Ann' },
  owner: { id: 'owner', userId: 'owner', role: 'member', name: 'Bob' },
  holder: { id: 'holder', userId: 'holder', role: 'member', name: 'Cy' },
  viewer: { id: 'viewer', userId: 'viewer', role: 'viewer', name: 'Vi' },
};

const task: TaskRecord = {
  id: 'ta1',
  title: 'Print programmes',
  status: 'awaiting_approval',
  ownerId: 'owner',
  proof: 'photo',
  checklist: [{ id: 'c1', text: 'Proofread', assignee: 'holder' }],
  history: [{ s: 'awaiting_approval', ts: 1, by: 'owner' }],
};

function open(me: string, extra: Partial<TaskRecord> = {}) {
  const { st, socket } = openTestEvent(makeState({ task: [{ ...task, ...extra }], member: Object.values(people) }), me);
  render(<TaskDrawer task={st.s!.task.ta1!} onClose={() => undefined} />);
  return socket;
}

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const shown = (name: string) => screen.queryByRole('button', { name }) !== null;

describe('task drawer rights', () => {
  it('a lead who does not own the waiting task approves and nudges, but cannot complete it again', () => {
    open('lead');
    expect(screen.getByText('Approval Required')).toBeTruthy();
    expect(screen.getByText('Marked completed by Bob. Review the checklist and proof below.')).toBeTruthy();
    expect([shown('⛔ Blocked'), shown('Follow'), shown('🔔 Nudge Owner')]).toEqual([true, true, true]);
    expect([shown('✓ Mark Complete'), shown('▶ Start'), shown('Reopen')]).toEqual([false, false, false]);
  });

  it('someone holding only a checklist item works the task but does not manage it', () => {
    open('holder', { status: 'in_progress' });
    expect([shown('✓ Mark Complete'), shown('Follow')]).toEqual([true, true]);
    expect(screen.getByRole('heading', { name: 'Print programmes' })).toBeTruthy();
    expect([shown('Duplicate'), shown('Cancel Task'), shown('Delete')]).toEqual([false, false, false]);
    expect(screen.queryByText('Approval Required')).toBeNull();
  });

  it('a viewer sees no status buttons, yet the proof card with its chooser', () => {
    open('viewer', { status: 'in_progress' });
    expect(shown('⛔ Blocked')).toBe(false);
    expect(screen.getByText('Proof of completion needed: photo')).toBeTruthy();
    expect(screen.getByText('📷 Take/Add Photo')).toBeTruthy();
  });
});

describe('task drawer actions', () => {
  it('a cancelled decision prompt sends nothing; an answer records the decision', () => {
    const socket = open('lead');
    const ask = vi.fn().mockReturnValueOnce(null).mockReturnValueOnce('Gold paper');
    vi.stubGlobal('prompt', ask);
    fireEvent.click(screen.getByRole('button', { name: 'Record Decision' }));
    expect(sentOps(socket).filter((op) => op.kind === 'decision')).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: 'Record Decision' }));
    expect(ask).toHaveBeenCalledWith('What was decided?', '');
    expect(
      sentOps(socket)
        .filter((op) => op.kind === 'decision')
        .map((op) => op.data),
    ).toEqual([
      expect.objectContaining({
        title: 'Decision on Print programmes',
        choice: 'Gold paper',
        taskId: 'ta1',
        approvedBy: 'lead',
      }),
    ]);
  });

  it('a typed proof note goes with the completion of a note-proof task', () => {
    const socket = open('owner', { status: 'in_progress', proof: 'note' });
    fireEvent.input(screen.getByPlaceholderText('Describe what was done'), { target: { value: 'Printed 200' } });
    fireEvent.click(screen.getByRole('button', { name: '✓ Mark Complete' }));
    expect(sentOps(socket).at(-1)!.data).toEqual({ status: 'completed', proofNote: 'Printed 200' });
  });
});

describe('task drawer sections', () => {
  const linked = {
    task: [
      { id: 'ta1', title: 'Print programmes', status: 'in_progress' as const, ownerId: 'owner', deps: ['ta3'] },
      { id: 'ta2', title: 'Fold programmes', parentId: 'ta1' },
      { id: 'ta3', title: 'Approve wording' },
    ],
    file: { fi1: { id: 'fi1', name: 'proof.pdf', attach: { kind: 'task' as const, id: 'ta1' } } },
  };
  const bare = {
    task: [
      {
        id: 'ta1',
        title: 'Print programmes',
        status: 'in_progress' as const,
        ownerId: 'owner',
        checklist: task.checklist,
      },
    ],
  };
  const headings = (
    me: string,
    state: { task: Array<Partial<TaskRecord> & { id: string }>; file?: EventState['file'] },
  ) => {
    const { st } = openTestEvent(
      makeState({ task: state.task, member: Object.values(people), file: Object.values(state.file ?? {}) }),
      me,
    );
    render(<TaskDrawer task={st.s!.task.ta1!} onClose={() => undefined} />);
    return ['Subtasks', 'Depends On', 'Files'].filter((name) => screen.queryByRole('heading', { name }) !== null);
  };

  it.each([
    ['a viewer, nothing linked', 'viewer', bare, []],
    ['a viewer, everything linked', 'viewer', linked, ['Subtasks', 'Depends On', 'Files']],
    ['a checklist holder, who may attach files only', 'holder', bare, ['Files']],
    ['a lead, who may add to each', 'lead', bare, ['Subtasks', 'Depends On', 'Files']],
  ] as const)('%s', (_name, me, state, expected) => {
    expect(headings(me, state)).toEqual(expected);
  });

  it('a dependency on a deleted task does not keep its heading', () => {
    expect(headings('viewer', { task: [{ ...bare.task[0]!, deps: ['gone'] }] })).toEqual([]);
  });
});

describe('task drawer fields edited in place', () => {
  const REMINDERS = 'Reminders (minutes before due, comma separated)';
  type Case = [string, string | RegExp, Partial<TaskRecord>, string, Partial<TaskRecord>, string];
  it.each<Case>([
    ['an emptied estimate on a 60-minute task', 'Estimated Time (minutes)', { estMins: 60 }, '', { estMins: 60 }, '60'],
    ['an emptied estimate on a 30-minute task', 'Estimated Time (minutes)', { estMins: 30 }, '', { estMins: 60 }, '60'],
    [
      'reminders with pieces dropped',
      REMINDERS,
      { reminders: [60, 30] },
      '60, abc, -5, 30',
      { reminders: [60, 30] },
      '60, 30',
    ],
    ['reminders spaced otherwise', REMINDERS, { reminders: [60, 30] }, '60,30', { reminders: [60, 30] }, '60, 30'],
    ['an emptied repeat', /^Repeat every/, {}, '', { recur: null }, '0'],
  ])(
    '%s saves what it stands for and then shows what is stored',
    async (_case, label, stored, typed, sent, shownAfter) => {
      const { st, socket } = openTestEvent(
        makeState({ task: [{ ...task, ...stored }], member: Object.values(people) }),
        'lead',
      );
      const { rerender } = render(<TaskDrawer task={st.s!.task.ta1!} onClose={() => undefined} />);
      const field = () => screen.getByLabelText(label) as HTMLInputElement;
      fireEvent.input(field(), { target: { value: typed } });
      fireEvent.blur(field());
      await act(() => Promise.resolve());
      rerender(<TaskDrawer task={st.s!.task.ta1!} onClose={() => undefined} />); // as the page does after a change
      expect(sentOps(socket).map((op) => op.data)).toEqual([sent]);
      expect(field().value).toBe(shownAfter);
    },
  );
});

describe('task drawer history', () => {
  it("shows the service's stamps on my status change as they arrive, on the tab open then and on opening it later", async () => {
    const { st, socket } = openTestEvent(
      makeState({
        task: [{ id: 'ta1', title: 'Print programmes', status: 'not_started', ownerId: 'owner' }],
        member: Object.values(people),
      }),
      'owner',
    );
    const { rerender } = render(<TaskDrawer task={st.s!.task.ta1!} onClose={() => undefined} />);
    const redraw = () => rerender(<TaskDrawer task={st.s!.task.ta1!} onClose={() => undefined} />);
    const facts = () =>
      (screen.queryByText(/^Last changed/)?.textContent ?? '')
        .split(' · ')
        .map((fact) => fact.split(' ').slice(0, 2).join(' '));
    const settle = () => act(() => Promise.resolve());

    fireEvent.click(screen.getByRole('tab', { name: 'History' }));
    fireEvent.click(screen.getByRole('button', { name: '▶ Start' }));
    await settle();
    redraw(); // the page draws the drawer for the change to the records
    expect(facts()).toEqual(['']);

    const stamps = { ver: 2, upd: 1_000, actualStart: 1_000, history: [{ s: 'in_progress', ts: 1_000, by: 'owner' }] };
    const [sent] = sentOps(socket);
    socket.receive({ t: 'ack', results: [{ cid: sent!.cid, ok: true }] });
    socket.receive({
      t: 'delta',
      seq: 2,
      changes: [{ kind: 'task', id: 'ta1', data: { ...st.s!.task.ta1!, ...stamps } }],
    });
    await settle(); // the page does not draw for stamps: the tab follows them itself
    expect(facts()).toEqual(['Last changed', 'Actual start']);

    fireEvent.click(screen.getByRole('tab', { name: 'Details' }));
    fireEvent.click(screen.getByRole('tab', { name: 'History' }));
    expect(facts()).toEqual(['Last changed', 'Actual start']);
  });
});

describe('task drawer draws', () => {
  // The parts of the drawer, as named by their views.
  const PARTS = [
    'DrawerBody',
    'StatusButtons',
    'FieldEditors',
    'Checklist',
    'Assignments',
    'SubtasksSection',
    'DependenciesSection',
    'FileList',
    'PinnedAndReminders',
  ];
  const draws = new Map<string, number>();
  // Preact calls its render hook once for each component it draws (its name is kept short in its build).
  const hooks = options as { __r?: (vnode: VNode) => void };
  const before = hooks.__r;
  beforeEach(() => {
    hooks.__r = (vnode) => {
      const name = (vnode.type as { name?: string }).name ?? '';
      draws.set(name, (draws.get(name) ?? 0) + 1);
      before?.(vnode);
    };
  });
  afterEach(() => {
    hooks.__r = before;
  });

  function openLinked() {
    const { st, socket } = openTestEvent(
      makeState({
        task: [
          {
            id: 'ta1',
            title: 'Print programmes',
            status: 'not_started',
            ownerId: 'owner',
            deps: ['ta3'],
            checklist: task.checklist,
          },
          { id: 'ta2', title: 'Fold programmes', parentId: 'ta1' },
          { id: 'ta3', title: 'Approve wording', status: 'in_progress' },
          { id: 'ta4', title: 'Book printer' },
        ],
        comment: [{ id: 'co1', taskId: 'ta1', text: 'Gloss', ts: 1 }],
        member: Object.values(people),
      }),
      'lead',
    );
    render(<TaskDrawer task={st.s!.task.ta1!} onClose={() => undefined} />);
    let seq = 1;
    /** Another person's change, as the service sends it: the whole record. */
    const delta = (kind: string, id: string, data: Record<string, unknown>) =>
      socket.receive({ t: 'delta', seq: ++seq, changes: [{ kind, id, data: { id, ...data } }] });
    return { st, socket, delta };
  }

  /** Runs the steps [name, step, parts drawn] and compares what each drew with the table. */
  async function drawsOf(steps: Array<[string, () => void, string[]]>) {
    const seen = [];
    for (const [name, step] of steps) {
      draws.clear();
      await drawChange(step);
      seen.push([name, PARTS.filter((part) => draws.has(part))]);
    }
    expect(seen).toEqual(steps.map(([name, , drawn]) => [name, drawn]));
  }

  const shownStatus = () => screen.getAllByText(/^(Not Started|In Progress)$/).map((el) => el.textContent);
  const options_ = () =>
    [...screen.getByLabelText('Add dependency').querySelectorAll('option')].map((o) => o.textContent);

  it('my status change draws what shows the status; its confirmation nothing; what another person changes draws the part that shows it', async () => {
    const { st, socket, delta } = openLinked();
    const header = ['DrawerBody', 'StatusButtons'];
    const record = (id: string) => st.s!.task[id] as unknown as Record<string, unknown>;
    await drawsOf([
      ['my status change', () => fireEvent.click(screen.getByRole('button', { name: '▶ Start' })), header],
      ['its acknowledgement', () => acknowledge(socket), []],
      [
        'its confirmation',
        () => delta('task', 'ta1', { ...record('ta1'), ver: 2, upd: 5, history: [{ s: 'in_progress', ts: 5 }] }),
        [],
      ],
      // It is offered as a dependency too, by its title.
      [
        'a subtask renamed',
        () => delta('task', 'ta2', { ...record('ta2'), title: 'Fold and stack' }),
        [...header, 'SubtasksSection', 'DependenciesSection'],
      ],
      [
        'the dependency done',
        () => delta('task', 'ta3', { ...record('ta3'), status: 'completed' }),
        [...header, 'DependenciesSection'],
      ],
      ['a comment', () => delta('comment', 'co2', { taskId: 'ta1', text: 'Matt', ts: 2 }), header],
      [
        'a file',
        () => delta('file', 'fi1', { name: 'proof.pdf', attach: { kind: 'task', id: 'ta1' } }),
        [...header, 'FileList'],
      ],
      [
        'a responsibility given',
        () =>
          delta('task', 'ta1', { ...record('ta1'), assignments: [{ id: 'as1', userId: 'holder', text: 'Stapling' }] }),
        [...header, 'Assignments'],
      ],
      [
        'its checklist ticked',
        () => delta('task', 'ta1', { ...record('ta1'), checklist: [{ ...task.checklist![0]!, done: true }] }),
        [...header, 'Checklist'],
      ],
      // A new subtask is offered as a dependency too.
      [
        'a subtask added',
        () => delta('task', 'ta5', { title: 'Trim programmes', parentId: 'ta1' }),
        [...header, 'SubtasksSection', 'DependenciesSection'],
      ],
      [
        'a person renamed',
        () => delta('member', 'holder', { ...people.holder, name: 'Cyd' }),
        [...header, 'FieldEditors', 'Checklist', 'Assignments', 'SubtasksSection'],
      ],
    ]);
    expect(shownStatus()).toEqual(['In Progress']);
    expect(screen.getByRole('link', { name: /Fold and stack/ })).toBeTruthy();
    expect(options_()).toContain('Fold and stack');
    expect(screen.getByRole('link', { name: 'Approve wording' }).parentElement!.className).toBe('chip ok');
    expect(screen.getByRole('tab', { name: 'Comments (2)' })).toBeTruthy();
    expect(screen.getByText('proof.pdf', { exact: false })).toBeTruthy();
    expect(screen.getByText('Stapling')).toBeTruthy();
    expect(screen.getAllByText('Cyd').length).toBeGreaterThan(0);
    expect(screen.getByRole('checkbox', { name: 'Proofread' })).toHaveProperty('checked', true);
    expect(screen.getByRole('link', { name: /Trim programmes/ })).toBeTruthy();
    expect(options_()).toContain('Trim programmes');
  });

  it("the tasks offered as dependencies follow mine and other people's changes", async () => {
    const { st, delta } = openLinked();
    expect(options_()).toEqual(['+ Must finish first…', 'Fold programmes', 'Book printer']);
    await drawsOf([
      [
        'I add one',
        () => fireEvent.change(screen.getByLabelText('Add dependency'), { target: { value: 'ta4' } }),
        ['DrawerBody', 'StatusButtons', 'DependenciesSection'],
      ],
    ]);
    expect(options_()).toEqual(['+ Must finish first…', 'Fold programmes']);
    expect(screen.getByRole('link', { name: 'Book printer' })).toBeTruthy();
    // The subtask comes to wait on this task: it is no longer offered.
    await drawChange(() => void delta('task', 'ta2', { ...(st.s!.task.ta2 as object), deps: ['ta1'] }));
    expect(options_()).toEqual(['+ Must finish first…']);
    expect(screen.getByText('⤵ 1 task waits on this: Fold programmes')).toBeTruthy();
  });
});
