// The board: one column per workflow status; cards move by dragging or by their select.
import { useCallback, useMemo, useState } from 'preact/hooks';
import {
  dateTimeFormatter,
  dependenciesMet,
  isOverdue,
  progressOf,
  TASK_STATUS_FLOW,
  TASK_STATUS_LABELS,
} from '../../../model';
import type { EventState, TaskRecord, TaskStatus } from '../../../model';
import {
  goTo,
  memo,
  personName,
  PriorityChip,
  ProgressBar,
  StatusChip,
  useEventRecords,
  useGrowingList,
} from '../../../frame';
import { moveTask } from './moveTask';

const DRAG_TYPE = 'text/task';
const ALL_STATUSES = Object.keys(TASK_STATUS_LABELS) as TaskStatus[];

export function TaskBoard(props: { tasks: readonly TaskRecord[] }) {
  const { st, s } = useEventRecords();
  const [over, setOver] = useState<TaskStatus | null>(null);
  // One function for every card, so unchanged cards are not drawn again.
  const move = useCallback((id: string, status: TaskStatus) => void moveTask(st, st.s as EventState, id, status), [st]);
  return <BoardColumns tasks={props.tasks} s={s} over={over} onOver={setOver} onMove={move} />;
}

interface ColumnsProps {
  tasks: readonly TaskRecord[];
  s: EventState;
  over: TaskStatus | null;
  onOver: (status: TaskStatus | null) => void;
  onMove: (id: string, status: TaskStatus) => void;
}

// Drawn again only for another list, state or drop target, not at every change signal.
const BoardColumns = memo(function BoardColumns(props: ColumnsProps) {
  const { s, over, onOver: setOver, onMove: move } = props;
  const columns = useMemo(() => columnCards(props.tasks), [props.tasks]);
  const now = Date.now();
  // A date shows its year only outside the current one, so a new year makes new texts.
  const year = new Date(now).getFullYear();
  const dueText = useMemo(() => rememberedTexts(dateTimeFormatter(s.meta.tz)), [s.meta.tz, year]);
  const progress = progressOf(s);
  const cardFacts = (t: TaskRecord): CardFacts => ({
    pct: progress(t),
    late: isOverdue(t, now),
    activity: (t.activityId && s.activity[t.activityId]?.title) || '',
    owner: personName(t.ownerId, s),
    due: t.due != null ? dueText(t.due) : '',
    waiting: !dependenciesMet(s, t),
  });

  return (
    <div class="board">
      {TASK_STATUS_FLOW.map((status) => (
        <BoardColumn
          key={status}
          status={status}
          cards={columns.get(status)!}
          over={over === status}
          onOver={setOver}
          onMove={move}
          factsOf={cardFacts}
        />
      ))}
    </div>
  );
});

/** The cards of each column, in list order. */
function columnCards(tasks: readonly TaskRecord[]): Map<TaskStatus, TaskRecord[]> {
  const columns = new Map<TaskStatus, TaskRecord[]>(TASK_STATUS_FLOW.map((status) => [status, []]));
  for (const t of tasks) columns.get(t.status ?? 'not_started')?.push(t);
  return columns;
}

function sameItems<T>(a: readonly T[], b: readonly T[]): boolean {
  return a.length === b.length && a.every((item, i) => item === b[i]);
}

/** Each instant formatted once: a board shows the same due dates at every change, and a named zone formats slowly. */
function rememberedTexts(format: (at: number) => string): (at: number) => string {
  const known = new Map<number, string>();
  return (at) => {
    let text = known.get(at);
    if (text === undefined) known.set(at, (text = format(at)));
    return text;
  };
}

/** Cards drawn at first and added each time the end of a column comes near the view. */
const CARDS_STEP = 6;
/** How far below the view a column's cards reach: about one card, so a change paints few cards out of view. */
const CARDS_AHEAD_PX = 200;

interface ColumnProps {
  status: TaskStatus;
  cards: TaskRecord[];
  over: boolean;
  onOver: (status: TaskStatus | null) => void;
  onMove: (id: string, status: TaskStatus) => void;
  factsOf: (t: TaskRecord) => CardFacts;
}

function BoardColumn(props: ColumnProps) {
  const { status, onOver: setOver, onMove: move } = props;
  const { shown, more } = useGrowingList(props.cards, CARDS_STEP, CARDS_AHEAD_PX);
  return (
    <section
      class={props.over ? 'colb drop' : 'colb'}
      aria-label={TASK_STATUS_LABELS[status]}
      onDragOver={(e) => {
        e.preventDefault();
        if (!props.over) setOver(status);
      }}
      onDragLeave={(e) => {
        if (!(e.currentTarget as Node).contains(e.relatedTarget as Node | null)) setOver(null);
      }}
      onDrop={(e) => {
        e.preventDefault();
        setOver(null);
        const id = e.dataTransfer?.getData(DRAG_TYPE);
        if (id) move(id, status);
      }}
    >
      <div class="row">
        <StatusChip s={status} />
        <b class="grow">{TASK_STATUS_LABELS[status]}</b>
        <span class="muted">{props.cards.length}</span>
      </div>
      <ColumnCards cards={shown} facts={shown.map(props.factsOf)} onMove={move} />
      {more}
    </section>
  );
}

interface CardsProps {
  cards: readonly TaskRecord[];
  facts: CardFacts[];
  onMove: (id: string, status: TaskStatus) => void;
}

/** Cards whose records and facts are all as before are not drawn again: a card moving leaves most columns as they are. */
function sameCards(a: CardsProps, b: CardsProps): boolean {
  return (
    a.onMove === b.onMove && sameItems(a.cards, b.cards) && a.facts.every((facts, i) => sameFacts(facts, b.facts[i]))
  );
}

function sameFacts(a: CardFacts, b: CardFacts): boolean {
  for (const key in a) if (a[key as keyof CardFacts] !== b[key as keyof CardFacts]) return false;
  return true;
}

const ColumnCards = memo(function ColumnCards(props: CardsProps) {
  return (
    <>
      {props.cards.map((t, i) => (
        <TaskCard key={t.id} t={t} {...props.facts[i]} onMove={props.onMove} />
      ))}
    </>
  );
}, sameCards);

interface CardFacts {
  pct: number;
  late: boolean;
  activity: string;
  owner: string;
  due: string;
  waiting: boolean;
}

const TaskCard = memo(function TaskCard(
  props: CardFacts & { t: TaskRecord; onMove: (id: string, status: TaskStatus) => void },
) {
  const { t, late } = props;
  const checklist = t.checklist ?? [];
  const team = t.memberIds?.length ?? 0;
  const open = () => goTo(`task/${encodeURIComponent(t.id)}`);
  return (
    <div
      class={late ? 'tcard late' : 'tcard'}
      draggable
      tabIndex={0}
      onDragStart={(e) => e.dataTransfer?.setData(DRAG_TYPE, t.id)}
      onClick={open}
      onKeyDown={(e) => {
        if (e.key === 'Enter' && e.target === e.currentTarget) open();
      }}
    >
      <b>{t.title}</b>
      <div class="small muted">
        {props.activity} · {props.owner}
        {team > 0 && ` +${team}`}
      </div>
      <div class="row">
        {props.due && (
          <span class={late ? 'chip bad' : 'chip'}>
            {late ? 'Overdue ' : ''}
            {props.due}
          </span>
        )}
        <PriorityChip p={t.priority} />
        {checklist.length > 0 && (
          <span class="chip">
            ☑ {checklist.filter((i) => i.done).length}/{checklist.length}
          </span>
        )}
        {props.waiting && <span class="chip warn">Waiting</span>}
      </div>
      <ProgressBar pct={props.pct} />
      <label class="sr" for={`move-${t.id}`}>
        Move
      </label>
      <select
        id={`move-${t.id}`}
        class="in"
        value={t.status ?? 'not_started'}
        onClick={(e) => e.stopPropagation()}
        onKeyDown={(e) => e.stopPropagation()}
        onChange={(e) => props.onMove(t.id, (e.currentTarget as HTMLSelectElement).value as TaskStatus)}
      >
        {ALL_STATUSES.map((status) => (
          <option key={status} value={status}>
            Move to {TASK_STATUS_LABELS[status]}
          </option>
        ))}
      </select>
    </div>
  );
});
