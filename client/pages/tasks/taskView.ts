// The task page's view, kept in local storage for every event.
export type TaskViewId = 'list' | 'board' | 'activities';

export const TASK_VIEWS: ReadonlyArray<{ id: TaskViewId; label: string }> = [
  { id: 'list', label: 'List' },
  { id: 'board', label: 'Task Board' },
  { id: 'activities', label: 'Activities' },
];

const KEY = 'qv.tview';

export function loadTaskView(): TaskViewId {
  const stored = localStorage.getItem(KEY);
  return TASK_VIEWS.some((v) => v.id === stored) ? (stored as TaskViewId) : 'list';
}

export function saveTaskView(view: TaskViewId): void {
  localStorage.setItem(KEY, view);
}
