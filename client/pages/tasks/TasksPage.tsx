// The task page: list, board and activities, the filter bar or a selection
// from the link, the new-task dialog and the drawer of the routed task.
import { useMemo, useRef, useState } from 'preact/hooks';
import { liveRecords, MINUTE_MS, progressOf, TASK_STATUS_LABELS } from '../../model';
import type { ActivityRecord, EventState, MemberRecord, TaskRecord } from '../../model';
import {
  EmptyState,
  eventHref,
  goTo,
  memo,
  Modal,
  TabStrip,
  TaskRow,
  useEventRecords,
  useGrowingList,
} from '../../frame';
import { confirms, currentEventStore, useStoreValue } from '../../service';
import type { PageProps } from '../../frame';
import { ActivitiesGrid, sortedActivities } from './activities/ActivitiesGrid';
import { TaskBoard } from './board/TaskBoard';
import { TaskDrawer } from './drawer/TaskDrawer';
import { canGoBackInApp } from './historyDepth';
import { NewTaskDialog } from './newTask/NewTaskDialog';
import { ActivityOptions, LabeledSelect, PriorityOptions } from './selects';
import { EMPTY_FILTER, filterFromQuery, followVisibleTasks, selectionFromQuery } from './taskFilter';
import type { TaskFilter, TaskListing } from './taskFilter';
import { loadTaskView, saveTaskView, TASK_VIEWS } from './taskView';
import type { TaskViewId } from './taskView';

/** The task id of the routes "task/{id}" and "approvals/{id}". */
export function openTaskId(props: PageProps): string | undefined {
  if (props.page !== 'task' && props.page !== 'approvals') return undefined;
  try {
    return decodeURIComponent(props.arg) || undefined;
  } catch {
    return props.arg || undefined;
  }
}

export function closeTaskDrawer(): void {
  if (canGoBackInApp()) history.back();
  else goTo('tasks');
}

export function TasksPage(props: PageProps) {
  const { s, me, team } = useEventRecords();
  const [filter, setFilter] = useState<TaskFilter>(() => filterFromQuery(props.query));
  const [view, setView] = useState<TaskViewId>(loadTaskView);
  const [creating, setCreating] = useState(false);
  const selection = selectionFromQuery(props.query);
  const openId = openTaskId(props);
  const openTask = openId ? s.task[openId] : undefined;

  const chooseView = (next: TaskViewId) => {
    setView(next);
    saveTaskView(next);
  };
  const showActivityTasks = (activityId: string) => {
    setFilter({ ...EMPTY_FILTER, act: activityId });
    chooseView('list');
    goTo(`tasks?a=${encodeURIComponent(activityId)}`);
  };

  // The page renders at every change signal (typing, presence, answers to my changes); the list
  // is worked out again only for another state, filter or selection, or at least once a minute.
  const selectionKey = selection?.join(',');
  const minute = Math.floor(Date.now() / MINUTE_MS);
  const listing = useRef<TaskListing | undefined>(undefined);
  const { tasks, order } = useMemo(() => {
    listing.current = followVisibleTasks(listing.current, s, { filter, selection, me, now: Date.now() });
    return listing.current;
  }, [s, filter, selectionKey, me, minute]);
  const shown: TaskViewId = selection ? 'list' : view;
  const members = liveRecords(s, 'member');
  const activities = liveRecords(s, 'activity');
  // What every row shows besides its own task: people, activities, the event's zone and times by the minute.
  const rowsShow = useMemo(() => ({}), [members, activities, s.meta, minute]);

  return (
    <div>
      <div class="top">
        <h1 class="grow">Tasks</h1>
        <TabStrip label="Task views" tabs={TASK_VIEWS} current={view} onChoose={chooseView} />
        {team && (
          <button type="button" class="btn pri" onClick={() => setCreating(true)}>
            + Task
          </button>
        )}
      </div>

      {selection ? (
        <div class="row" style={{ marginBottom: '12px' }}>
          <span class="chip gold">
            Showing {tasks.length} selected task{tasks.length === 1 ? '' : 's'}
          </span>
          <a href={eventHref('tasks')}>Show all</a>
        </div>
      ) : (
        shown !== 'activities' && (
          <FilterBar members={members} activities={activities} filter={filter} onChange={setFilter} />
        )
      )}

      {shown === 'list' && <TaskList tasks={tasks} order={order} rowsShow={rowsShow} />}
      {shown === 'board' && <TaskBoard tasks={tasks} />}
      {shown === 'activities' && <ActivitiesGrid onShowTasks={showActivityTasks} />}

      {openTask && !openTask.del && (
        <TaskDrawer task={openTask} focusMessage={props.query.get('m') ?? ''} onClose={closeTaskDrawer} />
      )}
      {openId && (!openTask || openTask.del) && (
        <Modal title="Task Not Found" onClose={() => goTo('tasks')}>
          <p class="muted">It was deleted, or you do not have access to it.</p>
        </Modal>
      )}
      {creating && <NewTaskDialog onClose={() => setCreating(false)} defaultActivity={filter.act} />}
    </div>
  );
}

// Rows out of view skip layout and paint: a list may hold thousands.
const ROW_STYLE = '.task-list > .item { content-visibility: auto; contain-intrinsic-size: auto 62px; }';

/** Rows drawn at first and added each time the end of the list comes near the view. */
const ROWS_STEP = 40;

interface TaskListProps {
  tasks: readonly TaskRecord[];
  /** The same object for the same ids in the same order. */
  order: object;
  /** Another value draws every row again. */
  rowsShow: object;
}

const sameRows = (a: TaskListProps, b: TaskListProps) => a.order === b.order && a.rowsShow === b.rowsShow;

// Drawn again only when other tasks are listed, in another order, or for what every row shows:
// a change to one listed task draws its row alone.
const TaskList = memo(function TaskList(props: TaskListProps) {
  const { shown, more } = useGrowingList(props.tasks, ROWS_STEP);
  if (props.tasks.length === 0) return <EmptyState>No tasks match.</EmptyState>;
  return (
    <div class="list task-list">
      <style>{ROW_STYLE}</style>
      {shown.map((t) => (
        <ListedTask key={t.id} id={t.id} />
      ))}
      {more}
    </div>
  );
}, sameRows);

interface RowFacts {
  t: TaskRecord;
  progress: number;
}

/** The progress of every task in one state, worked out once for all rows. */
let progressIn: { s: EventState | null; of: (task: TaskRecord) => number } = { s: null, of: () => 0 };

function progressAt(s: EventState): (task: TaskRecord) => number {
  if (progressIn.s !== s) progressIn = { s, of: progressOf(s) };
  return progressIn.of;
}

/**
 * The row's task and progress as the records were at their last shown change: the service's
 * stamps confirming my change draw no row, another change draws the rows whose task or progress it changed.
 */
function useRowFacts(id: string): RowFacts | undefined {
  // The record read at the last change, and the facts drawn: a record only stamped since keeps them.
  const seen = useRef<{ version: number; t?: TaskRecord; facts?: RowFacts }>({ version: -1 });
  return useStoreValue(() => {
    const st = currentEventStore();
    if (!st?.s || st.recordsVersion === seen.current.version) return seen.current.facts;
    const t = st.s.task[id];
    const progress = t ? progressAt(st.s)(t) : 0;
    const last = seen.current.facts;
    const shownAsDrawn = !!last && !!t && (t === seen.current.t || confirms(last.t, t));
    const facts = shownAsDrawn && last.progress === progress ? last : t && { t, progress };
    seen.current = { version: st.recordsVersion, t, facts };
    return facts;
  });
}

function ListedTask(props: { id: string }) {
  const facts = useRowFacts(props.id);
  return facts ? <TaskRow t={facts.t} extra={`${facts.progress}%`} /> : null;
}

interface FilterBarProps {
  members: readonly MemberRecord[];
  activities: readonly ActivityRecord[];
  filter: TaskFilter;
  onChange: (filter: TaskFilter) => void;
}

// Drawn again only for another filter or another list of people or activities, not at every task change.
const FilterBar = memo(function FilterBar(props: FilterBarProps) {
  const { filter } = props;
  const set = (field: keyof TaskFilter) => (value: string) => props.onChange({ ...filter, [field]: value });
  const people = props.members.filter((m) => m.role !== 'guest');
  const activities = sortedActivities(props.activities);
  return (
    <div class="row" style={{ marginBottom: '12px' }}>
      <input
        class="in grow"
        type="search"
        placeholder="Search tasks"
        aria-label="Search tasks"
        value={filter.text}
        onInput={(e) => set('text')((e.currentTarget as HTMLInputElement).value)}
        style={{ width: 'auto', minWidth: '180px' }}
      />
      <LabeledSelect label="Person" value={filter.who} onChange={set('who')}>
        <option value="">Everyone</option>
        <option value="me">Assigned To Me</option>
        {people.map((m) => (
          <option key={m.userId} value={m.userId}>
            {m.name}
          </option>
        ))}
      </LabeledSelect>
      <LabeledSelect label="Status" value={filter.status} onChange={set('status')}>
        <option value="">Any Status</option>
        <option value="open">Open</option>
        <option value="overdue">Overdue</option>
        {Object.entries(TASK_STATUS_LABELS).map(([id, label]) => (
          <option key={id} value={id}>
            {label}
          </option>
        ))}
      </LabeledSelect>
      <LabeledSelect label="Activity" value={filter.act} onChange={set('act')}>
        <option value="">All Activities</option>
        <ActivityOptions activities={activities} />
      </LabeledSelect>
      <LabeledSelect label="Priority" value={filter.pri} onChange={set('pri')}>
        <option value="">Any Priority</option>
        <PriorityOptions />
      </LabeledSelect>
    </div>
  );
});
