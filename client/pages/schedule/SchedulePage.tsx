// The schedule page: run sheet, agenda and month tabs, with the item editor and the delay dialog.
import { useEffect, useState } from 'preact/hooks';
import { liveItems, type ScheduleItem, byStart } from '../../model';
import { goTo, useEvent, useTick } from '../../frame';
import type { PageProps } from '../../frame';
import { AgendaView } from './AgendaView';
import { DelayDialog } from './DelayDialog';
import { newItemDraft, type ScheduleDraft } from './editor';
import { MonthCalendar } from './MonthCalendar';
import { readScheduleQuery, scheduleViewOf, type ScheduleView } from './query';
import { RunSheet } from './RunSheet';
import { runViewItems } from './runSheet';
import { ScheduleItemEditor } from './ScheduleItemEditor';

const TABS: [ScheduleView, string][] = [
  ['run', 'Event-Day Run Sheet'],
  ['agenda', 'Agenda'],
  ['month', 'Month'],
];

/** A link to this page that names a view selects it, also when the address already carries it. */
function useLinkedView(linked: ScheduleView | null, setView: (v: ScheduleView) => void): (e: MouseEvent) => void {
  useEffect(() => {
    if (linked) setView(linked);
  }, [linked, setView]);
  return (e: MouseEvent) => {
    const link = (e.target as Element | null)?.closest?.('a[href]');
    const q = link ? readScheduleQuery(link.getAttribute('href') ?? '') : null;
    if (q?.isSchedule && q.v) setView(q.v);
  };
}

export function SchedulePage(props: PageProps) {
  useTick();
  const { s, lead } = useEvent();
  const linked = scheduleViewOf(props.query);
  const [view, setView] = useState<ScheduleView>(linked ?? 'run');
  const [editing, setEditing] = useState<ScheduleDraft | null>(null);
  const [delayId, setDelayId] = useState<string | null>(() => props.query.get('delay') || null);
  const onLinkClick = useLinkedView(linked, setView);
  const items = byStart(liveItems(s.schedule));
  const closeDelay = () => {
    setDelayId(null);
    if (props.query.get('delay')) goTo('schedule');
  };
  return (
    <div onClick={onLinkClick}>
      <div class="top row">
        <h1>Schedule</h1>
        <div class="tabs row grow">
          {TABS.map(([key, label]) => (
            <button key={key} type="button" class={view === key ? 'tab on' : 'tab'} onClick={() => setView(key)}>
              {label}
            </button>
          ))}
        </div>
        {lead && (
          <button type="button" class="btn pri" onClick={() => setEditing(newItemDraft(s.meta.start ?? Date.now()))}>
            + Add
          </button>
        )}
        <button type="button" class="btn ghost no-print" onClick={() => window.print()}>
          Print
        </button>
      </div>
      {view === 'run' && (
        <RunSheet
          list={runViewItems(items, s.meta.start)}
          onEdit={(i: ScheduleItem) => setEditing(i)}
          onDelay={setDelayId}
        />
      )}
      {view === 'agenda' && <AgendaView onEdit={(i) => setEditing(i)} />}
      {view === 'month' && <MonthCalendar />}
      {editing && <ScheduleItemEditor item={editing} onClose={() => setEditing(null)} />}
      {delayId && s.schedule[delayId] && !s.schedule[delayId].del && <DelayDialog id={delayId} onClose={closeDelay} />}
    </div>
  );
}
