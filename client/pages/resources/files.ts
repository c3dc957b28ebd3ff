// What the file library shows of each file.
import { liveItems, type EventState, type FileRecord } from '../../model';

export function newestFirst(s: EventState): FileRecord[] {
  return [...liveItems(s.file)].sort((a, b) => (b.ts ?? 0) - (a.ts ?? 0));
}

export function fileAttachmentLabel(s: EventState, f: FileRecord): string {
  const attach = f.attach;
  if (!attach) return 'Event';
  if (attach.kind === 'task') {
    const task = attach.id ? s.task[attach.id] : undefined;
    return task && !task.del ? task.title : 'Task';
  }
  if (attach.kind === 'message') return 'Chat';
  return attach.kind;
}

/** Whole kilobytes, halves going up. */
export function sizeText(bytes: number | null | undefined): string {
  return `${Math.floor((bytes ?? 0) / 1024 + 0.5)} KB`;
}
