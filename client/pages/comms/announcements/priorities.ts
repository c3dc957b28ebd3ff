// How each announcement priority and audience is named and shown.
import type { AnnouncementPriority, AudienceType } from '../../../model';

interface PriorityLook {
  id: AnnouncementPriority;
  label: string;
  glyph: string;
  /** The chip's colour class ("" for none) and the card's border colour (undefined for the normal one). */
  chip: string;
  border?: string;
}

export const ANNOUNCEMENT_PRIORITIES: readonly PriorityLook[] = [
  { id: 'normal', label: 'Normal', glyph: '📣', chip: '' },
  { id: 'important', label: 'Important', glyph: '📣', chip: 'gold' },
  { id: 'urgent', label: 'Urgent', glyph: '⚠', chip: 'warn', border: 'var(--warn)' },
  { id: 'critical', label: 'Critical', glyph: '🚨', chip: 'bad', border: 'var(--bad)' },
];

export const ANNOUNCEMENT_AUDIENCES: readonly { id: AudienceType; label: string }[] = [
  { id: 'all', label: 'Everyone On The Team' },
  { id: 'activity', label: 'An Activity Team' },
  { id: 'people', label: 'Selected People' },
  { id: 'guests', label: 'Guests Too (Guest Page)' },
];

export function priorityLook(priority: string | undefined): PriorityLook {
  return ANNOUNCEMENT_PRIORITIES.find((p) => p.id === priority) ?? ANNOUNCEMENT_PRIORITIES[0]!;
}
