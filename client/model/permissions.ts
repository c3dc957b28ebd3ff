// Who may do what. These only decide which controls show; the service
// enforces its own rights.
import { ROLE_LEVELS } from './tables';
import { liveItems } from './records';
import type { EventState, MemberRecord, RoomId, TaskRecord } from './types';

type Member = MemberRecord | null | undefined;

const LEAD_LEVEL = ROLE_LEVELS.coordinator;
const TEAM_LEVEL = ROLE_LEVELS.member;

export function roleLevel(role: string | null | undefined): number {
  if (!role || !Object.hasOwn(ROLE_LEVELS, role)) return 0;
  return ROLE_LEVELS[role as keyof typeof ROLE_LEVELS];
}

export function isLead(member: Member): boolean {
  return !!member && roleLevel(member.role) >= LEAD_LEVEL;
}

export function isTeam(member: Member): boolean {
  return !!member && roleLevel(member.role) >= TEAM_LEVEL;
}

export function activityOwnerOf(state: EventState, activityId: string | null | undefined): string | undefined {
  if (!activityId) return undefined;
  return state.activity[activityId]?.ownerId ?? undefined;
}

function ownsTaskOrItsActivity(state: EventState, userId: string, task: TaskRecord): boolean {
  return task.ownerId === userId || activityOwnerOf(state, task.activityId) === userId;
}

export function canManageTask(state: EventState, member: Member, task?: TaskRecord | null): boolean {
  if (!member) return false;
  if (isLead(member)) return true;
  if (!task) return isTeam(member);
  if (ownsTaskOrItsActivity(state, member.userId, task)) return true;
  const parent = task.parentId ? state.task[task.parentId] : undefined;
  return !!parent && ownsTaskOrItsActivity(state, member.userId, parent);
}

export function canUpdateTask(state: EventState, member: Member, task: TaskRecord): boolean {
  if (canManageTask(state, member, task)) return true;
  if (!member) return false;
  const uid = member.userId;
  return (
    (task.memberIds ?? []).includes(uid) ||
    (task.checklist ?? []).some((item) => item.assignee === uid) ||
    (task.assignments ?? []).some((part) => part.userId === uid)
  );
}

/** Whether the user has any part in the task, following and approving included. */
export function isInvolved(task: TaskRecord, userId: string): boolean {
  return (
    task.ownerId === userId ||
    (task.memberIds ?? []).includes(userId) ||
    (task.followers ?? []).includes(userId) ||
    (task.checklist ?? []).some((item) => item.assignee === userId) ||
    (task.assignments ?? []).some((part) => part.userId === userId) ||
    task.approverId === userId
  );
}

export function directRoomId(a: string, b: string): RoomId {
  return 'dm:' + [a, b].sort(compareByCharCode).join(':');
}

function compareByCharCode(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

export function canAccessRoom(state: EventState, member: Member, room: RoomId): boolean {
  if (!member) return false;
  const uid = member.userId;
  // Before the lead rule: leads do not read other people's direct conversations.
  if (room.startsWith('dm:')) return room.split(':').slice(1).includes(uid);
  if (member.role === 'guest') return room === 'guests';
  if (member.role === 'viewer') return room === 'event';
  if (room === 'event' || room === 'guests') return isTeam(member) || member.role === 'vendor';
  if (isLead(member)) return true;
  if (room.startsWith('act:')) {
    const activityId = room.slice(4);
    const activity = state.activity[activityId];
    if (!activity) return false;
    return (
      activity.ownerId === uid ||
      (activity.memberIds ?? []).includes(uid) ||
      liveItems(state.task).some((task) => task.activityId === activityId && isInvolved(task, uid))
    );
  }
  if (room.startsWith('task:')) {
    const task = state.task[room.slice(5)];
    if (!task) return false;
    return isInvolved(task, uid) || activityOwnerOf(state, task.activityId) === uid;
  }
  return false;
}
