// What in the plan does not fit together. Texts use the device's zone and
// local days: no event zone is given to these checks.
import { dateTimeFormatter, formatDuration, timeFormatter } from './format';
import { isNumber, isOpenTask, itemEnd, liveItems, liveTasks, localDayKey } from './records';
import { memberName } from './summaries';
import { DAY_MS, MINUTE_MS } from './tables';
import type { EventState, PlanConflict, TaskRecord } from './types';

const AFTER_EVENT_WINDOW_MS = 30 * DAY_MS;
const UNOWNED_WINDOW_MS = 7 * DAY_MS;
const BUSY_DAY_TASKS = 6;
const MANY_OPEN_TASKS = 12;
/** Follow-up work that naturally falls after the event. */
const FOLLOW_UP_FRAGMENTS = [
  'thank',
  'return',
  'feedback',
  'final pay',
  'clean',
  'photo',
  'review',
  'archive',
  'reconcil',
];
const WEEKDAYS = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

const quoted = (title: string) => `"${title}"`;

/** Formatters made once per call: making one costs far more than using it. */
interface Texts {
  dateTime: (at: number) => string;
  time: (at: number) => string;
  /** What the texts depend on besides the times: the device's zone and the current year. */
  setting: string;
}

function makeTexts(): Texts {
  const time = timeFormatter();
  const setting = `${Intl.DateTimeFormat().resolvedOptions().timeZone} ${new Date().getFullYear()}`;
  return { dateTime: dateTimeFormatter(undefined, time), time, setting };
}

export function findConflicts(state: EventState, t: number = Date.now()): PlanConflict[] {
  const live = liveTasks(state);
  const open = live.filter(isOpenTask);
  const texts = makeTexts();
  return [
    ...open.flatMap((task) => rememberedTaskChecks(state, task, texts)),
    ...ownerChecks(state, open, texts),
    ...scheduleClashes(state, texts),
    ...seatingHint(live, open.length > 0),
    ...unownedSoon(open, t),
  ];
}

/** A task's own findings and what they were worked out from. */
interface TaskFindings {
  waitsFor: (TaskRecord | undefined)[];
  start: EventState['meta']['start'];
  end: EventState['meta']['end'];
  setting: string;
  found: PlanConflict[];
}

const taskFindings = new WeakMap<TaskRecord, TaskFindings>();

/**
 * `taskChecks`, worked out again only when the task, a task it waits for, the event's dates or
 * the texts' setting changed: the store keeps unchanged records from state to state, so a change
 * to one of thousands of tasks words only its own findings again.
 */
function rememberedTaskChecks(state: EventState, task: TaskRecord, texts: Texts): PlanConflict[] {
  const waitsFor = (task.deps ?? []).map((id) => state.task[id]);
  const { start, end } = state.meta;
  const last = taskFindings.get(task);
  if (
    last &&
    last.start === start &&
    last.end === end &&
    last.setting === texts.setting &&
    last.waitsFor.length === waitsFor.length &&
    last.waitsFor.every((record, i) => record === waitsFor[i])
  )
    return last.found;
  const found = taskChecks(state, task, texts);
  taskFindings.set(task, { waitsFor, start, end, setting: texts.setting, found });
  return found;
}

function taskChecks(state: EventState, task: TaskRecord, texts: Texts): PlanConflict[] {
  const found: PlanConflict[] = [];
  for (const depId of task.deps ?? []) {
    const before = state.task[depId];
    if (!before || before.del || !isOpenTask(before)) continue;
    if (isNumber(before.due) && isNumber(task.due) && before.due > task.due) {
      found.push({
        kind: 'order',
        level: 'bad',
        text: `${quoted(task.title)} is due before the task it waits for`,
        why: `${quoted(before.title)} is due ${texts.dateTime(before.due)} but ${quoted(task.title)} is due ${texts.dateTime(task.due)}.`,
        ids: [task.id, before.id],
      });
    }
  }
  if (isNumber(task.start) && isNumber(task.due) && task.estMins && task.due - task.start < task.estMins * MINUTE_MS) {
    found.push({
      kind: 'time',
      level: 'warn',
      text: `Not enough time for ${quoted(task.title)}`,
      why: `It needs about ${formatDuration(task.estMins * MINUTE_MS)} but the window is ${formatDuration(task.due - task.start)}.`,
      ids: [task.id],
    });
  }
  if (isDueAfterEvent(state, task)) {
    found.push({
      kind: 'after',
      level: 'info',
      text: `${quoted(task.title)} is due after the event`,
      why: 'Check whether it must happen before the event starts.',
      ids: [task.id],
    });
  }
  return found;
}

function isDueAfterEvent(state: EventState, task: TaskRecord): boolean {
  const { start, end } = state.meta;
  if (!isNumber(task.due) || !isNumber(start) || !isNumber(end) || task.parentId) return false;
  if (!(task.due > start && task.due > end && task.due < end + AFTER_EVENT_WINDOW_MS)) return false;
  const title = (task.title ?? '').toLowerCase();
  return !FOLLOW_UP_FRAGMENTS.some((fragment) => title.includes(fragment));
}

/** "Mon Jan 05", in device-local time. */
function shortDay(at: number): string {
  const d = new Date(at);
  return `${WEEKDAYS[d.getDay()]} ${MONTHS[d.getMonth()]} ${String(d.getDate()).padStart(2, '0')}`;
}

/**
 * The findings of `findConflicts` about people (kinds "load" and "away"), in the same order, without
 * checking every task and the run sheet: what the assistant's workload answer reads.
 */
export function workloadConflicts(state: EventState): PlanConflict[] {
  return ownerChecks(state, liveItems(state.task).filter(isOpenTask), makeTexts());
}

function ownerChecks(state: EventState, open: TaskRecord[], texts: Texts): PlanConflict[] {
  const byOwner = new Map<string, TaskRecord[]>();
  for (const task of open) {
    if (!task.ownerId) continue;
    const list = byOwner.get(task.ownerId);
    if (list) list.push(task);
    else byOwner.set(task.ownerId, [task]);
  }
  let mostOpen = 0;
  for (const tasks of byOwner.values()) mostOpen = Math.max(mostOpen, tasks.length);

  const found: PlanConflict[] = [];
  for (const [userId, tasks] of byOwner) {
    const name = memberName(state, userId);
    const busiest = busiestDay(tasks);
    if (busiest && busiest.count >= BUSY_DAY_TASKS) {
      found.push({
        kind: 'load',
        level: 'warn',
        text: `${name} has ${busiest.count} tasks due on ${shortDay(busiest.at)}`,
        why: 'Consider spreading them out or adding a helper.',
        userId,
        ids: tasks.map((task) => task.id),
      });
    } else if (tasks.length >= MANY_OPEN_TASKS && tasks.length === mostOpen) {
      found.push({
        kind: 'load',
        level: 'info',
        text: `${name} owns ${tasks.length} open tasks`,
        why: 'The most of anyone on the team; check they have help.',
        userId,
      });
    }
    const away = state.member[userId]?.away;
    if (away && isNumber(away.from) && isNumber(away.to)) {
      const during = tasks.filter((task) => isNumber(task.due) && task.due >= away.from && task.due <= away.to);
      if (during.length > 0) {
        found.push({
          kind: 'away',
          level: 'warn',
          text: `${name} is away while ${during.length} of their tasks are due`,
          why: `Away ${texts.dateTime(away.from)} – ${texts.dateTime(away.to)}. Use Hand Over to pass them on.`,
          userId,
          ids: during.map((task) => task.id),
        });
      }
    }
  }
  return found;
}

/** The local day with most tasks due; ties go to the day met first in map order. */
function busiestDay(tasks: TaskRecord[]): { at: number; count: number } | null {
  const days = new Map<string, { at: number; count: number }>();
  let best: { at: number; count: number } | null = null;
  for (const task of tasks) {
    if (!isNumber(task.due)) continue;
    const key = localDayKey(task.due);
    let day = days.get(key);
    if (!day) days.set(key, (day = { at: task.due, count: 0 }));
    day.count++;
  }
  for (const day of days.values()) if (!best || day.count > best.count) best = day;
  return best;
}

function scheduleClashes(state: EventState, texts: Texts): PlanConflict[] {
  const items = liveItems(state.schedule)
    .filter((item) => item.status !== 'cancelled' && item.ownerId)
    .sort((a, b) => a.start - b.start);
  const found: PlanConflict[] = [];
  items.forEach((first, i) => {
    const firstEnd = itemEnd(first);
    for (let j = i + 1; j < items.length && items[j].start < firstEnd; j++) {
      const second = items[j];
      if (second.ownerId !== first.ownerId) continue;
      found.push({
        kind: 'clash',
        level: 'warn',
        text: `${memberName(state, first.ownerId)} is booked twice`,
        why: `${quoted(first.title)} and ${quoted(second.title)} overlap at ${texts.time(second.start)}.`,
        ids: [first.id, second.id],
      });
    }
  });
  return found;
}

function seatingHint(all: readonly TaskRecord[], anyOpen: boolean): PlanConflict[] {
  const lower = (task: TaskRecord) => (task.title ?? '').toLowerCase();
  const seating = all.find((task) => lower(task).includes('seating'));
  const guests = all.find((task) => lower(task).includes('guest count') || lower(task).includes('guest list'));
  if (!seating || !guests || seating === guests || (seating.deps ?? []).includes(guests.id) || !anyOpen) return [];
  return [
    {
      kind: 'dep',
      level: 'info',
      text: `${quoted(seating.title)} may depend on ${quoted(guests.title)}`,
      why: 'Seating usually waits for the final guest numbers. Add the dependency so delays show up.',
      ids: [seating.id, guests.id],
    },
  ];
}

function unownedSoon(open: TaskRecord[], t: number): PlanConflict[] {
  const tasks = open.filter((task) => !task.ownerId && isNumber(task.due) && task.due < t + UNOWNED_WINDOW_MS);
  if (tasks.length === 0) return [];
  const many = tasks.length > 1;
  return [
    {
      kind: 'owner',
      level: 'warn',
      text: `${tasks.length} task${many ? 's' : ''} due this week ${many ? 'have' : 'has'} no owner`,
      why: 'Nobody will be reminded about them.',
      ids: tasks.map((task) => task.id),
    },
  ];
}
