// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from 'vitest';
import { act, cleanup, fireEvent, render } from '@testing-library/preact';
import type { EventState, MemberRecord } from '../../model';
import { Drawer, Modal } from './dialogs';
import { Icon, ICON_PATHS } from './icons';
import { PeopleChecklist, PersonName, PersonSelect } from './people';
import { PriorityChip, ProgressBar, ReadinessRing, RING_CIRCUMFERENCE } from './status';
import { DateTimeField } from './dateTime';
import { TabStrip } from './TabStrip';
import { useState } from 'preact/hooks';

afterEach(cleanup);

function stateWith(members: MemberRecord[]): EventState {
  const member: Record<string, MemberRecord> = {};
  for (const m of members) member[m.userId] = m;
  return { meta: { title: 'T', start: 0, end: 0 }, member } as unknown as EventState;
}

const people = stateWith([
  { id: 'u3', userId: 'u3', name: 'Zed', role: 'member' },
  { id: 'u1', userId: 'u1', name: 'Ann', role: 'admin', title: 'Planner' },
  { id: 'u2', userId: 'u2', name: 'Gus', role: 'guest' },
  { id: 'u4', userId: 'u4', name: 'Old', role: 'member', del: true },
  { id: 'u5', userId: 'u5', name: 'Ann', role: 'vendor' },
]);

describe('dialog frames', () => {
  test('one Escape closes a modal and the drawer under it', () => {
    const closeModal = vi.fn();
    const closeDrawer = vi.fn();
    render(
      <>
        <Drawer label="Task" onClose={closeDrawer}>
          <p>drawer</p>
        </Drawer>
        <Modal title="Edit" onClose={closeModal}>
          <p>modal</p>
        </Modal>
      </>,
    );
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(closeModal).toHaveBeenCalledTimes(1);
    expect(closeDrawer).toHaveBeenCalledTimes(1);
  });

  test('only a press on the backdrop itself closes; the close button closes; the dialog is named and focused', () => {
    const onClose = vi.fn();
    const { getByRole, container } = render(
      <Modal title="Edit Task" onClose={onClose}>
        <input aria-label="inside" />
      </Modal>,
    );
    const dialog = getByRole('dialog');
    expect(dialog.getAttribute('aria-label')).toBe('Edit Task');
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(document.activeElement?.getAttribute('aria-label')).toBe('inside');
    fireEvent.mouseDown(dialog.querySelector('input')!);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(container.querySelector('.modal-back')!);
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(getByRole('button', { name: 'Close' }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  test('the second press of a double click that opened a frame leaves it open, on either frame', () => {
    for (const [frame, backdrop] of [
      [(onClose: () => void) => <Drawer label="Task" onClose={onClose} />, '.back'],
      [(onClose: () => void) => <Modal title="Edit" onClose={onClose} />, '.modal-back'],
    ] as const) {
      const onClose = vi.fn();
      const { container, unmount } = render(frame(onClose));
      fireEvent.mouseDown(container.querySelector(backdrop)!, { detail: 2 });
      expect(onClose, backdrop).not.toHaveBeenCalled();
      fireEvent.mouseDown(container.querySelector(backdrop)!, { detail: 1 });
      expect(onClose, backdrop).toHaveBeenCalledTimes(1);
      unmount();
    }
  });

  test('a frame without fields puts focus on its first control', () => {
    render(
      <Modal title="Note" onClose={() => undefined}>
        <p>Read me</p>
      </Modal>,
    );
    expect(document.activeElement?.getAttribute('aria-label')).toBe('Close');
  });

  test('a closed frame stops listening for Escape', () => {
    const onClose = vi.fn();
    const { unmount } = render(<Drawer label="x" onClose={onClose} />);
    // An unmount defers effect clean-ups to the next frame; act runs them now.
    act(() => unmount());
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe('people', () => {
  test('names: a member, a former member, nobody', () => {
    const { container } = render(
      <p>
        <PersonName id="u1" s={people} />|<PersonName id="gone" s={people} />|<PersonName s={people} />
      </p>,
    );
    expect(container.textContent).toBe('Ann|Former Member|Unassigned');
  });

  test('the select lists live non-guests by name, with titles, keeps equal names in map order and reports picks', () => {
    const onChange = vi.fn();
    const { container } = render(<PersonSelect s={people} value="u2" onChange={onChange} />);
    const select = container.querySelector('select')!;
    const options = [...select.options].map((o) => `${o.value}=${o.text}`);
    expect(options).toEqual(['=— Unassigned —', 'u1=Ann (Planner)', 'u5=Ann', 'u3=Zed']);
    expect(select.value).toBe(''); // a guest's id is not listed
    select.value = 'u3';
    fireEvent.change(select);
    expect(onChange).toHaveBeenLastCalledWith('u3');
    select.value = '';
    fireEvent.change(select);
    expect(onChange).toHaveBeenLastCalledWith(undefined);
    expect(container.textContent).toContain('Person');
  });

  test('without the empty option and without a value, the first person by name shows and nothing is reported', () => {
    const onChange = vi.fn();
    const { container } = render(
      <PersonSelect
        s={people}
        allowNone={false}
        label="Owner"
        onChange={onChange}
        filter={(m) => m.role !== 'vendor'}
      />,
    );
    const select = container.querySelector('select')!;
    expect([...select.options].map((o) => o.value)).toEqual(['u1', 'u3']);
    expect(select.value).toBe('u1');
    expect(onChange).not.toHaveBeenCalled();
  });

  test('the checklist ticks members in map order and answers new lists', () => {
    const onChange = vi.fn();
    const value = ['u1', 'u3', 'u1'];
    const { container } = render(<PeopleChecklist s={people} value={value} label="Team" onChange={onChange} />);
    const boxes = [...container.querySelectorAll('label.chip')].map(
      (l) => `${l.textContent}:${(l.querySelector('input') as HTMLInputElement).checked}`,
    );
    expect(boxes).toEqual(['Zed:true', 'Ann:true', 'Ann:false']);
    const inputs = container.querySelectorAll('input');
    fireEvent.click(inputs[1]); // untick Ann (u1): every occurrence goes
    expect(onChange).toHaveBeenLastCalledWith(['u3']);
    fireEvent.click(inputs[2]); // tick the vendor Ann
    expect(onChange).toHaveBeenLastCalledWith(['u1', 'u3', 'u1', 'u5']);
    expect(value).toEqual(['u1', 'u3', 'u1']);
  });

  test('an empty member collection leaves only the legend', () => {
    const { container } = render(
      <PeopleChecklist s={stateWith([])} value={[]} label="Team" onChange={() => undefined} />,
    );
    expect(container.textContent).toBe('Team');
  });
});

describe('status visuals', () => {
  test('priority chips: nothing for normal or none; marks for urgent and high', () => {
    const { container } = render(
      <p>
        <PriorityChip p="normal" />
        <PriorityChip />
        <PriorityChip p="urgent" />|<PriorityChip p="high" />|<PriorityChip p="low" />
      </p>,
    );
    expect(container.textContent).toBe('‼ Urgent|! High|Low');
  });

  test('the progress bar clamps its fill but announces the value as given', () => {
    const { container } = render(
      <>
        <ProgressBar pct={130} />
        <ProgressBar pct={-5} label="Checklist" />
      </>,
    );
    const [over, under] = container.querySelectorAll('.bar');
    expect((over.firstChild as HTMLElement).style.width).toBe('100%');
    expect(over.getAttribute('aria-valuenow')).toBe('130');
    expect(over.getAttribute('aria-label')).toBe('Progress');
    expect((under.firstChild as HTMLElement).style.width).toBe('0%');
    expect(under.getAttribute('aria-label')).toBe('Checklist');
  });

  test.each([
    [0, 'at_risk', '0', 'var(--bad)'],
    [100, 'on_track', String(RING_CIRCUMFERENCE), 'var(--ok)'],
    [40, 'needs_attention', String((RING_CIRCUMFERENCE * 40) / 100), 'var(--warn)'],
  ])('the ring at %i%% (%s) draws the right arc', (score, state, dash, colour) => {
    const { container } = render(<ReadinessRing score={score} state={state} />);
    const arc = container.querySelectorAll('circle')[1];
    expect(arc.getAttribute('stroke-dasharray')).toBe(`${dash} ${RING_CIRCUMFERENCE}`);
    expect(arc.getAttribute('stroke')).toBe(colour);
    expect(container.querySelector('.ring')!.getAttribute('aria-label')).toBe(`Event readiness ${score} percent`);
    expect(container.querySelector('.v')!.textContent).toBe(`${score}%Event Readiness`);
  });

  test('an unknown icon draws the three lines of "more"', () => {
    const { container } = render(<Icon name="nope" />);
    expect(container.querySelector('path')!.getAttribute('d')).toBe(ICON_PATHS.more);
    expect(container.querySelector('svg')!.getAttribute('width')).toBe('20');
    expect(Object.keys(ICON_PATHS)).toHaveLength(23);
  });
});

describe('date-and-time field', () => {
  test('clearing the field reports no instant', () => {
    const onChange = vi.fn();
    const { container } = render(
      <DateTimeField label="Due" value={Date.UTC(2026, 0, 5, 9, 15, 30)} onChange={onChange} />,
    );
    const input = container.querySelector('input')!;
    expect(input.value).toBe('2026-01-05T09:15');
    input.value = '';
    fireEvent.change(input);
    expect(onChange).toHaveBeenLastCalledWith(undefined);
  });
});

describe('tab strip', () => {
  const VIEWS = [
    { id: 'list', label: 'List' },
    { id: 'board', label: 'Task Board' },
    { id: 'week', label: 'Week (3)' },
  ] as const;
  type ViewId = (typeof VIEWS)[number]['id'];

  function Harness(props: { onSubmit: (e: Event) => void }) {
    const [view, setView] = useState<ViewId>('list');
    return (
      <form onSubmit={props.onSubmit}>
        <TabStrip label="Views" tabs={VIEWS} current={view} onChoose={setView} />
        <output>{view}</output>
      </form>
    );
  }

  const selected = (tabs: HTMLElement[]) =>
    tabs.filter((t) => t.getAttribute('aria-selected') === 'true').map((t) => t.textContent);

  test('one named strip of tabs; choosing one moves the selection to it alone, without submitting a form around it', () => {
    const onSubmit = vi.fn((e: Event) => e.preventDefault());
    const { getByRole, getAllByRole, container } = render(<Harness onSubmit={onSubmit} />);
    expect(getByRole('tablist', { name: 'Views' })).toBeTruthy();
    const tabs = getAllByRole('tab');
    expect(tabs.map((t) => t.textContent)).toEqual(['List', 'Task Board', 'Week (3)']);
    expect(selected(tabs)).toEqual(['List']);

    for (const [index, label, id] of [
      [2, 'Week (3)', 'week'],
      [1, 'Task Board', 'board'],
      [1, 'Task Board', 'board'],
    ] as const) {
      fireEvent.click(tabs[index]!);
      expect(selected(getAllByRole('tab'))).toEqual([label]);
      expect(container.querySelectorAll('.tab.on')).toHaveLength(1);
      expect(container.querySelector('output')!.textContent).toBe(id);
    }
    expect(onSubmit).not.toHaveBeenCalled();
  });
});
