// A large, plausible event for benchmarks: activities, dependency chains,
// checklists, subtasks, owners with away periods and a busy run sheet.
import {
  emptyEventState,
  type EventState,
  type MemberRecord,
  type ScheduleItem,
  type TaskRecord,
} from '../../client/model';

const MIN = 60_000;
const HOUR = 60 * MIN;
const DAY = 24 * HOUR;
const STATUSES = [
  'not_started',
  'not_started',
  'in_progress',
  'pending',
  'blocked',
  'awaiting_approval',
  'completed',
  'completed',
  'cancelled',
] as const;
const PRIORITIES = ['low', 'normal', 'normal', 'high', 'urgent'] as const;
const TITLES = [
  'Confirm',
  'Book',
  'Order',
  'Check',
  'Prepare',
  'Print',
  'Call',
  'Seating plan for',
  'Final guest count for',
  'Set up',
];

/** Deterministic random numbers, so every run measures the same event. */
function random(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t ^= t + Math.imul(t ^ (t >>> 7), 61 | t);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export function syntheticEvent(taskCount: number, scheduleCount: number, now: number): EventState {
  const rnd = random(taskCount);
  const pick = <T>(list: readonly T[]) => list[Math.floor(rnd() * list.length)];
  const start = now + 21 * DAY;
  const memberCount = Math.max(10, Math.round(taskCount / 25));
  const activityCount = Math.max(5, Math.round(taskCount / 50));

  const member: Record<string, MemberRecord> = {};
  for (let i = 0; i < memberCount; i++) {
    const userId = `u${i.toString(36)}x`;
    const away = i % 7 === 3 ? { from: now + (i % 20) * DAY, to: now + (i % 20) * DAY + 3 * DAY } : null;
    member[userId] = {
      id: userId,
      userId,
      name: `Person ${i}`,
      role: i === 0 ? 'admin' : i % 9 === 0 ? 'coordinator' : i % 5 === 0 ? 'vendor' : 'member',
      away,
    };
  }
  const people = Object.keys(member);

  const activity: EventState['activity'] = {};
  for (let i = 0; i < activityCount; i++) {
    const id = `ac${i.toString(36)}x`;
    activity[id] = {
      id,
      title: `Activity ${i}`,
      ownerId: pick(people),
      memberIds: [pick(people), pick(people)],
      order: i,
    };
  }
  const activities = Object.keys(activity);

  const task: Record<string, TaskRecord> = {};
  const topLevel: string[] = [];
  let chainPrev: string | null = null;
  for (let i = 0; i < taskCount; i++) {
    const id = `ta${i.toString(36)}x`;
    const isSub = topLevel.length > 10 && rnd() < 0.2;
    // Chains of about eight tasks; some tasks wait on a second, earlier one.
    const deps: string[] = [];
    if (chainPrev && i % 8 !== 0) deps.push(chainPrev);
    if (topLevel.length > 20 && rnd() < 0.15) deps.push(topLevel[Math.floor(rnd() * topLevel.length)]);
    const due = rnd() < 0.9 ? now + Math.floor((rnd() * 50 - 15) * DAY) : null;
    const status = pick(STATUSES);
    task[id] = {
      id,
      title: `${pick(TITLES)} item ${i}`,
      status,
      priority: pick(PRIORITIES),
      critical: rnd() < 0.1,
      activityId: pick(activities),
      parentId: isSub ? topLevel[Math.floor(rnd() * topLevel.length)] : null,
      ownerId: rnd() < 0.95 ? pick(people) : null,
      memberIds: rnd() < 0.3 ? [pick(people)] : [],
      approverId: status === 'awaiting_approval' && rnd() < 0.5 ? pick(people) : null,
      due,
      start: due !== null && rnd() < 0.2 ? due - Math.floor(rnd() * 3 * HOUR) : null,
      estMins: pick([0, 15, 30, 60, 90, 120, 240]),
      doneAt: status === 'completed' ? now - Math.floor(rnd() * 10 * DAY) : null,
      deps,
      checklist: Array.from({ length: Math.floor(rnd() * 5) }, (_, k) => ({
        id: `c${i.toString(36)}k${k}`,
        text: `Step ${k}`,
        done: rnd() < 0.5,
        assignee: rnd() < 0.4 ? pick(people) : null,
      })),
      assignments:
        rnd() < 0.1 ? [{ id: `as${i.toString(36)}`, userId: pick(people), status: 'in_progress' as const }] : [],
      blockedReason: status === 'blocked' ? 'Waiting on supplier' : '',
    };
    if (!isSub) topLevel.push(id);
    chainPrev = id;
  }
  const tasks = Object.keys(task);

  const schedule: Record<string, ScheduleItem> = {};
  for (let i = 0; i < scheduleCount; i++) {
    const id = `sc${i.toString(36)}x`;
    const itemStart = start + Math.floor(rnd() * 12 * 60) * MIN;
    schedule[id] = {
      id,
      title: `Run item ${i}`,
      start: itemStart,
      end: rnd() < 0.8 ? itemStart + pick([15, 30, 45, 60, 90]) * MIN : null,
      status: rnd() < 0.05 ? 'cancelled' : 'planned',
      ownerId: rnd() < 0.9 ? pick(people) : null,
      after: i > 0 && rnd() < 0.5 ? `sc${Math.floor(rnd() * i).toString(36)}x` : null,
      taskId: rnd() < 0.2 ? pick(tasks) : null,
    };
  }

  const state = emptyEventState({
    title: `Synthetic event of ${taskCount} tasks`,
    start,
    end: start + 14 * HOUR,
    tz: 'UTC',
  });
  return { ...state, task, activity, member, schedule };
}
