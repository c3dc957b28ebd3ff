// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { AssistantPage } from './AssistantPage';
import { CriticalPathPage } from './CriticalPathPage';
import { FeedbackPage } from './FeedbackPage';
import { ReportsPage } from './ReportsPage';
import { acknowledge, openTestEvent, sentChanges } from '../../testing/store';
import { makeState, task } from '../../testing/state';
import { toastList } from '../../service';
import type { FeedbackRecord, RoleId } from '../../model';

afterEach(() => {
  cleanup();
  toastList.splice(0);
});

const people = (role: RoleId) => [
  { userId: 'u1', name: 'Ann', role },
  { userId: 'u2', name: 'Bob', role: 'member' as RoleId },
];

describe('assistant page', () => {
  it('asks by Enter, by the button and by a chip, newest answer first, and empties the box', () => {
    openTestEvent(makeState({ member: people('admin'), task: [task('t1', { title: 'Venue', due: 1 })] }), 'u1');
    render(<AssistantPage />);
    const box = screen.getByLabelText('Question') as HTMLInputElement;
    const ask = screen.getByRole('button', { name: 'Ask' }) as HTMLButtonElement;
    expect(ask.disabled).toBe(true);

    fireEvent.input(box, { target: { value: 'Which template?' } });
    fireEvent.keyDown(box, { key: 'Enter' });
    expect(box.value).toBe('');
    fireEvent.input(box, { target: { value: 'anything blocked' } });
    fireEvent.click(ask);
    fireEvent.input(box, { target: { value: 'not asked' } });
    fireEvent.click(screen.getByRole('button', { name: 'What changed today?' }));

    const cards = screen.getAllByRole('region', { name: 'Answer' });
    expect(cards.map((card) => card.querySelector('b')!.textContent)).toEqual([
      'No changes in the last 24 hours.',
      'Nothing is blocked.',
      '1 task is overdue.',
    ]);
    expect(cards[2].querySelector('.gold')!.textContent).toBe('You asked: Which template?');
    expect(cards[2].querySelector('a')!.getAttribute('href')).toBe('#/e/ev1/tasks?ids=t1');
    expect(cards[0].querySelector('a')).toBeNull();
  });
});

function feedbackEvent(role: RoleId, feedback: Partial<FeedbackRecord>[] = []) {
  const state = makeState({ member: people(role), feedback: feedback.map((f, i) => ({ id: `fb${i}`, ...f })) });
  return openTestEvent(state, 'u1');
}

describe('feedback page', () => {
  it('makes my record on the first save, patches it on the second, and thanks only once accepted', async () => {
    const { socket } = feedbackEvent('member');
    render(<FeedbackPage />);
    expect(screen.getByRole('button', { name: '5 stars' }).className).toBe('tab on');
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(sentChanges(socket)).toHaveLength(1));
    expect(toastList).toEqual([]);
    acknowledge(socket);
    await waitFor(() => expect(toastList.map((t) => [t.text, t.kind])).toEqual([['Thank you!', 'ok']]));

    fireEvent.click(screen.getByRole('button', { name: '4 stars' }));
    fireEvent.input(screen.getByLabelText('What went well?'), { target: { value: 'Food' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(sentChanges(socket)).toHaveLength(2));
    const [made, changed] = sentChanges(socket);
    expect(made).toMatchObject({ op: 'put', kind: 'feedback', data: { rating: 5, went_well: '', improve: '' } });
    expect(changed).toEqual({
      op: 'patch',
      kind: 'feedback',
      id: made.id,
      data: { rating: 4, went_well: 'Food', improve: '' },
    });
    expect(screen.queryByText('Team Feedback')).toBeNull();
  });

  it('shows a refusal, not the thanks', async () => {
    const { socket } = feedbackEvent('member');
    render(<FeedbackPage />);
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(sentChanges(socket)).toHaveLength(1));
    acknowledge(socket, { ok: false, error: 'You are not allowed to do this.' });
    await waitFor(() => expect(toastList.map((t) => t.kind)).toEqual(['bad']));
  });

  it("opens with my record and shows a lead everyone's with the average", () => {
    feedbackEvent('admin', [
      { by: 'u2', rating: 4, went_well: 'Music', improve: '' },
      { by: 'u1', rating: 5, went_well: '', improve: 'Start earlier' },
    ]);
    render(<FeedbackPage />);
    expect(screen.getByRole('button', { name: '5 stars' }).className).toBe('tab on');
    expect((screen.getByLabelText('What should we do differently next time?') as HTMLTextAreaElement).value).toBe(
      'Start earlier',
    );
    expect(screen.getByText('average 4.5 ★')).toBeTruthy();
    const card = screen.getByText('Team Feedback').parentElement!;
    expect(card.textContent).toContain('Bob★★★★👍 Music');
    expect(card.textContent).toContain('Ann★★★★★🔧 Start earlier');
    expect(card.textContent).not.toContain('👍 🔧');
    expect(card.querySelectorAll('.small').length).toBe(3);
  });
});

describe('critical path page', () => {
  const HOUR = 3_600_000;

  it('draws the chain with its late nodes, the late line and the tasks that cannot finish', () => {
    const now = Date.now();
    // Alpha (overdue) → Bravo → Charlie (due 30 min before the chain reaches it); Xray waits on Alpha off the path.
    openTestEvent(
      makeState({
        member: people('admin'),
        task: [
          task('a', { title: 'Alpha', due: now - HOUR, ownerId: 'u2' }),
          task('b', { title: 'Bravo', due: now + 240 * HOUR, deps: ['a'] }),
          task('c', { title: 'Charlie', due: now + 150 * 60_000, deps: ['b'] }),
          task('x', { title: 'Xray', due: now + 30 * 60_000, deps: ['a'] }),
        ],
      }),
      'u1',
    );
    render(<CriticalPathPage />);
    const nodes = [...document.querySelectorAll('.cp .node')];
    expect(nodes.map((n) => [n.querySelector('b')!.textContent, n.className])).toEqual([
      ['Alpha', 'node late'],
      ['Bravo', 'node'],
      ['Charlie', 'node late'],
    ]);
    expect(document.querySelectorAll('.cp .arrow')).toHaveLength(2);
    expect(nodes[0].textContent).toContain('Not Started · ');
    expect(nodes[0].textContent).toMatch(/ · Bob$/);
    expect(nodes[2].getAttribute('href')).toBe('#/e/ev1/task/c');
    expect(screen.getByText('At this pace the chain finishes 30 min late.')).toBeTruthy();
    const lines = [...screen.getByText('Tasks That Cannot Finish In Time').parentElement!.querySelectorAll('.small')];
    expect(lines.map((line) => line.textContent)).toEqual([
      '🔴 Charlie — the work before it ends 30 min after its due time.',
      '🔴 Xray — the work before it ends 1 h 30 min after its due time.',
    ]);
  });

  it('never marks a completed task late by its due time', () => {
    const now = Date.now();
    openTestEvent(
      makeState({
        task: [
          task('a', { title: 'Alpha' }),
          task('d', { title: 'Done', status: 'completed', due: now - HOUR, doneAt: now + HOUR, deps: ['a'] }),
        ],
      }),
      'u1',
    );
    render(<CriticalPathPage />);
    const done = document.querySelectorAll('.cp .node')[1];
    expect(done.className).toBe('node');
    expect(done.textContent).toContain('Completed · ');
    expect(done.textContent).toContain(' · Unassigned');
  });

  it('shows the empty state without dependencies, and no late line', () => {
    openTestEvent(makeState({ task: [task('a', { due: 1 })] }), 'u1');
    render(<CriticalPathPage />);
    expect(screen.getByText('No dependency chains yet. Open a task and add "Depends On".')).toBeTruthy();
    expect(document.querySelector('.cp')).toBeNull();
    expect(screen.queryByText(/At this pace/)).toBeNull();
    expect(screen.queryByText('Tasks That Cannot Finish In Time')).toBeNull();
  });
});

describe('reports page', () => {
  const withVendor = (role: RoleId) =>
    openTestEvent(makeState({ member: people(role), vendor: [{ id: 'v1', name: 'Band' }] }), 'u1');

  it('shows a lead the budget card with zero amounts for a vendor without figures', () => {
    withVendor('admin');
    render(<ReportsPage />);
    const row = screen.getByText('Band').closest('tr')!;
    expect([...row.querySelectorAll('td')].map((td) => td.textContent)).toEqual(['Band', '$0', '$0', '$0', '']);
    for (const name of ['Print / Save As PDF', 'Tasks CSV', 'Schedule CSV'])
      expect(screen.getByRole('button', { name }).classList.contains('no-print')).toBe(true);
  });

  describe('a long list of outstanding tasks', () => {
    const HOUR = 3_600_000;
    const OPEN = 250;
    // Due times run backwards with the ids, every fifth undated; three finished tasks are not outstanding.
    const due = (i: number) => (i % 5 === 0 ? undefined : (OPEN - i) * HOUR);
    const expected = Array.from({ length: OPEN }, (_, i) => i)
      .sort((a, b) => (due(a) ?? Infinity) - (due(b) ?? Infinity))
      .map((i) => `Open ${i}`);
    const open = () =>
      openTestEvent(
        makeState({
          member: people('admin'),
          task: [
            ...Array.from({ length: OPEN }, (_, i) => task(`t${i}`, { title: `Open ${i}`, due: due(i) })),
            ...(['completed', 'cancelled', 'completed'] as const).map((status, i) =>
              task(`d${i}`, { title: `Done ${i}`, status }),
            ),
          ],
        }),
        'u1',
      );
    const rowTitles = () =>
      [...screen.getByText('Outstanding And Overdue').parentElement!.querySelectorAll('tbody tr')].map(
        (row) => row.querySelector('td')!.textContent,
      );

    it('draws the first rows at once and the rest without scrolling, by due time with undated ones last', async () => {
      open();
      render(<ReportsPage />);
      expect(rowTitles()).toEqual(expected.slice(0, 100));
      await waitFor(() => expect(rowTitles()).toHaveLength(OPEN), { timeout: 5000 });
      expect(rowTitles()).toEqual(expected);
    });

    it('draws every row before printing, from the button or from the browser', () => {
      open();
      render(<ReportsPage />);
      fireEvent(window, new Event('beforeprint'));
      expect(rowTitles()).toEqual(expected);

      cleanup();
      open();
      render(<ReportsPage />);
      const drawnAtPrint: number[] = [];
      vi.stubGlobal('print', () => drawnAtPrint.push(rowTitles().length));
      fireEvent.click(screen.getByRole('button', { name: 'Print / Save As PDF' }));
      expect(drawnAtPrint).toEqual([OPEN]);
      vi.unstubAllGlobals();
    });
  });

  it.each(['viewer', 'vendor', 'member'] as RoleId[])('shows a %s no budget card', (role) => {
    withVendor(role);
    render(<ReportsPage />);
    expect(screen.queryByText('Budget And Payments')).toBeNull();
  });
});
