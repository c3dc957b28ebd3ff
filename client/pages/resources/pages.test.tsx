// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { makeState, task } from '../../testing/state';
import type { StateParts } from '../../testing/state';
import { toastList } from '../../service';
import { openTestEvent, sentOps } from '../../testing/store';
import { stubViewWatch } from '../../testing/scrolling';
import { BudgetPage } from './BudgetPage';
import { FilesPage } from './FilesPage';
import { RisksAndDecisionsPage } from './RisksAndDecisionsPage';
import { VendorsPage } from './VendorsPage';

const people: StateParts['member'] = [
  { userId: 'ann', name: 'Ann', role: 'coordinator' },
  { userId: 'mia', name: 'Mia', role: 'member' },
  { userId: 'val', name: 'Val', role: 'vendor' },
];

function open(me: string, parts: StateParts = {}) {
  return openTestEvent(makeState({ member: people, ...parts }), me);
}

const fetchMock = vi.fn();
beforeEach(() => {
  fetchMock.mockReset();
  vi.stubGlobal('fetch', fetchMock);
});
afterEach(() => {
  cleanup();
  toastList.splice(0);
  vi.unstubAllGlobals();
});

const json = (status: number, body: unknown) =>
  new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });
const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const toasts = () => toastList.map((t) => [t.kind, t.text]);

describe('budget: total and currency edited in place', () => {
  it('send a patch only for a value changed since the page opened or was last saved', () => {
    const { socket } = open('ann', { meta: { budgetTotal: 9000, currency: 'EUR' } });
    render(<BudgetPage />);
    const metaPatches = () => sentOps(socket).filter((op) => op.kind === 'meta');

    fireEvent.blur(field('Total Budget'));
    fireEvent.blur(field('Currency'));
    expect(metaPatches()).toEqual([]);

    fireEvent.input(field('Total Budget'), { target: { value: '12000' } });
    fireEvent.blur(field('Total Budget'));
    fireEvent.blur(field('Total Budget'));
    fireEvent.input(field('Currency'), { target: { value: 'usd' } });
    fireEvent.blur(field('Currency'));
    fireEvent.input(field('Total Budget'), { target: { value: '' } });
    fireEvent.blur(field('Total Budget'));
    expect(metaPatches().map((op) => op.data)).toEqual([
      { budgetTotal: 12000 },
      { currency: 'USD' },
      { budgetTotal: 0 },
    ]);
  });

  it('keep showing the opened value when another lead changes it, and leave that value alone', async () => {
    const { st, socket } = open('ann', { meta: { budgetTotal: 9000 } });
    render(<BudgetPage />);
    const meta = { ...st.s!.meta, budgetTotal: 15000 };
    act(() => socket.receive({ t: 'delta', seq: 2, changes: [{ kind: 'meta', id: 'main', data: meta }] }));
    const tile = () => screen.getByText('Total Budget', { selector: '.stat span' }).previousSibling!.textContent;
    await waitFor(() => expect(tile()).toBe('$15,000'));
    expect(field('Total Budget').value).toBe('9000');
    fireEvent.blur(field('Total Budget'));
    expect(sentOps(socket).filter((op) => op.kind === 'meta')).toEqual([]);
  });

  it.each(['mia', 'val'])('is hidden from %s', (me) => {
    open(me, { budget: [{ id: 'b1', label: 'Hall', planned: 100 }] });
    render(<BudgetPage />);
    expect(document.body.textContent).toBe('The budget is visible to coordinators.');
  });
});

describe('budget: a long budget', () => {
  it('shows every category at once and draws its rows in page order as the reader scrolls, or all to print', () => {
    const view = stubViewWatch();
    const sizes = { Bar: 25, Cake: 10, Doors: 30 };
    const budget = Object.entries(sizes).flatMap(([category, n]) =>
      Array.from({ length: n }, (_, i) => ({ id: `${category}${i}`, category, label: `${category} ${i}`, planned: 1 })),
    );
    open('ann', { budget });
    render(<BudgetPage />);
    const rowsOf = (category: string) => document.querySelectorAll(`[data-category="${category}"] tr`).length;
    const drawn = () => Object.keys(sizes).map(rowsOf);
    expect([...document.querySelectorAll('[data-category] h2')].map((h) => h.textContent)).toEqual(Object.keys(sizes));
    expect(screen.getByText('$0 of $30')).toBeTruthy();
    expect(drawn()).toEqual([25, 5, 0]);
    expect(document.querySelector('[data-category="Cake"] .more-below')).toBeTruthy();
    view.nearEnd();
    expect(drawn()).toEqual([25, 10, 25]);
    act(() => void fireEvent(window, new Event('beforeprint')));
    expect(drawn()).toEqual([25, 10, 30]);
    expect(document.querySelector('.more-below')).toBeNull();
  });
});

describe('budget: receipts and quotes', () => {
  const chooseReceipt = (name: string) => {
    const input = screen.getByLabelText('Receipt / Quote') as HTMLInputElement;
    const file = new File(['png'], name, { type: 'image/png' });
    Object.defineProperty(input, 'files', { value: [file], configurable: true });
    fireEvent.change(input);
  };

  it('are not uploaded for a dialog that is cancelled', () => {
    open('ann');
    render(<BudgetPage />);
    fireEvent.click(screen.getByText('+ Item'));
    chooseReceipt('receipt.png');
    expect(screen.getByText(/receipt\.png/)).toBeTruthy();
    fireEvent.click(screen.getByLabelText('Close'));
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('are uploaded for the saved item and added to its files; a refused upload says why', async () => {
    const { socket } = open('ann');
    render(<BudgetPage />);
    fireEvent.click(screen.getByText('+ Item'));
    fireEvent.input(field('Item'), { target: { value: 'Cake' } });
    chooseReceipt('ok.png');
    chooseReceipt('huge.png');
    fetchMock
      .mockResolvedValueOnce(json(200, { id: 'fi1' }))
      .mockResolvedValueOnce(json(413, { error: 'The file is too large (limit 25 MB).' }));
    fireEvent.click(screen.getByText('Save'));
    expect(screen.queryByRole('dialog')).toBeNull();
    const put = sentOps(socket).find((op) => op.kind === 'budget')!;
    expect(fetchMock).not.toHaveBeenCalled();
    act(() => socket.receive({ t: 'ack', results: [{ cid: put.cid, ok: true, id: put.id }] }));

    await waitFor(() => expect(sentOps(socket).filter((op) => op.kind === 'budget')).toHaveLength(2));
    expect(fetchMock.mock.calls.map(([url]) => new URL(url, location.href).searchParams.get('attach'))).toEqual([
      `budget:${put.id}`,
      `budget:${put.id}`,
    ]);
    expect(sentOps(socket)[1]).toMatchObject({ op: 'patch', kind: 'budget', id: put.id, data: { files: ['fi1'] } });
    expect(toasts()).toEqual([['bad', 'The file is too large (limit 25 MB).']]);
  });
});

describe('file library', () => {
  it('uploads every chosen file in turn and reports each, a refusal included', async () => {
    open('mia');
    render(<FilesPage />);
    fetchMock
      .mockResolvedValueOnce(json(200, { id: 'f1' }))
      .mockResolvedValueOnce(json(403, { error: 'You cannot add files here.' }))
      .mockResolvedValueOnce(json(200, { id: 'f3' }));
    const input = document.querySelector('input[type=file]') as HTMLInputElement;
    const files = ['a.pdf', 'b.pdf', 'c.pdf'].map((n) => new File(['x'], n));
    Object.defineProperty(input, 'files', { value: files, configurable: true });
    fireEvent.change(input);
    await waitFor(() => expect(toastList).toHaveLength(3));
    expect(toasts()).toEqual([
      ['ok', 'Uploaded a.pdf'],
      ['bad', 'You cannot add files here.'],
      ['ok', 'Uploaded c.pdf'],
    ]);
  });

  it('offers Upload to the team only', () => {
    open('val');
    render(<FilesPage />);
    expect(screen.queryByText('Upload')).toBeNull();
  });
});

describe('vendors', () => {
  const parts: StateParts = {
    task: [task('ta1', { title: 'Tasting' }), task('ta2', { title: 'Gone', del: true })],
    vendor: [{ id: 've1', name: 'Tasty', quote: 1000, paid: 400, status: 'booked', taskIds: ['ta1', 'ta2'] }],
  };

  it('shows leads the money position and the edit button', () => {
    open('ann', parts);
    render(<VendorsPage />);
    expect(screen.getByText('+ Vendor')).toBeTruthy();
    expect(screen.getByText('$600').style.color).toBe('var(--warn)');
    expect(screen.getByText('Edit')).toBeTruthy();
  });

  it('shows others the card and its live task chips, without money or editing', () => {
    open('mia', parts);
    render(<VendorsPage />);
    expect(screen.queryByText('+ Vendor')).toBeNull();
    expect(screen.queryByText('Edit')).toBeNull();
    expect(screen.queryByText('Balance')).toBeNull();
    expect([...document.querySelectorAll('a.chip')].map((a) => a.textContent)).toEqual(['Tasting']);
  });

  it('keeps Save disabled until a business name is typed', () => {
    open('ann');
    render(<VendorsPage />);
    fireEvent.click(screen.getByText('+ Vendor'));
    const save = screen.getByText('Save') as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    fireEvent.input(field('Business Name'), { target: { value: 'Bloom' } });
    expect(save.disabled).toBe(false);
  });
});

describe('decision log', () => {
  const long = 'Fish menu. '.repeat(1128).slice(0, 12_400);
  it.each([
    ['a cancelled first question records nothing', [null], null],
    ['an empty first answer records nothing', [''], null],
    ['a cancelled second question records an empty choice', ['Menu', null], { title: 'Menu', choice: '' }],
    ['both answers are recorded', ['Menu', 'Fish'], { title: 'Menu', choice: 'Fish' }],
    [
      'answers longer than the service takes are cut at its limit',
      [long, long],
      { title: long.slice(0, 10_000), choice: long.slice(0, 10_000) },
    ],
  ])('%s', (_name, answers, recorded) => {
    const { socket } = open('ann');
    render(<RisksAndDecisionsPage />);
    const ask = vi.fn();
    for (const a of answers) ask.mockReturnValueOnce(a);
    vi.stubGlobal('prompt', ask);
    fireEvent.click(screen.getByText('+ Decision'));
    const puts = sentOps(socket).filter((op) => op.kind === 'decision');
    if (recorded) expect(puts.map((op) => op.data)).toEqual([expect.objectContaining(recorded)]);
    else expect(puts).toEqual([]);
  });

  it('links a decision to the task it came from, and not once the task is deleted', async () => {
    const { socket } = open('mia', {
      task: [task('ta1', { title: 'Pick caterer' })],
      decision: [{ id: 'de1', title: 'Caterer', choice: 'Tasty', approvedBy: 'ann', taskId: 'ta1', ts: 1 }],
    });
    render(<RisksAndDecisionsPage />);
    expect(screen.queryByText('+ Decision')).toBeNull();
    expect(screen.getByText('Pick caterer').getAttribute('href')).toBe('#/e/ev1/task/ta1');
    const gone = { id: 'ta1', title: 'Pick caterer', del: true };
    act(() => socket.receive({ t: 'delta', seq: 2, changes: [{ kind: 'task', id: 'ta1', data: gone }] }));
    await waitFor(() => expect(screen.queryByText('Pick caterer')).toBeNull());
    expect(screen.getByText('Caterer')).toBeTruthy();
  });
});
