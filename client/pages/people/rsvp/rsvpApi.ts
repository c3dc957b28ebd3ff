// The guest reply page's two requests. They go without any session stored on
// the device: the guest's token is the only credential, and an organiser who
// opens a guest's link must not send their own.
import type { GuestRecord, Instant, RsvpState } from '../../../model';
import { apiRequest } from '../../../service';

export interface RsvpPageData {
  event: {
    title: string;
    start: Instant;
    tz?: string;
    venue?: string;
    address?: string;
    /** The organisers' message to guests. */
    info?: string;
    color?: string;
  };
  announcements: { title: string; body?: string; priority?: string }[];
  guest: Partial<GuestRecord> & { name: string };
  schedule: { start: Instant; title: string; location?: string; delayMins?: number | null; status?: string }[];
}

/** What the guest may change of their record. */
export type RsvpReply = Pick<GuestRecord, 'rsvp' | 'adults' | 'children' | 'meal' | 'dietary'>;

export const RSVP_CHOICES: readonly [RsvpState, string][] = [
  ['accepted', 'Joyfully Accept'],
  ['maybe', 'Maybe'],
  ['declined', 'Regretfully Decline'],
];

function rsvpPath(eventId: string, token: string): string {
  return `/api/rsvp/${encodeURIComponent(eventId)}/${encodeURIComponent(token)}`;
}

export function loadRsvpPage(eventId: string, token: string): Promise<RsvpPageData> {
  return apiRequest<RsvpPageData>(rsvpPath(eventId, token), { anonymous: true });
}

/**
 * The answers the guest changed since the form was filled. Only these go over
 * the loaded record: a value the guest did not touch is sent as the service
 * holds it now, so a coordinator's later edit is never replaced by the form's
 * older copy, and what the coordinator entered goes back whole.
 */
export function changedAnswers(opened: RsvpReply, form: RsvpReply): Partial<RsvpReply> {
  const out: Partial<RsvpReply> = {};
  for (const key of Object.keys(form) as (keyof RsvpReply)[]) {
    if (form[key] !== opened[key]) Object.assign(out, { [key]: form[key] });
  }
  return out;
}

/** Sends the guest's record as last loaded with the guest's changed answers over it. */
export function sendRsvpReply(
  eventId: string,
  token: string,
  loaded: RsvpPageData['guest'],
  changes: Partial<RsvpReply>,
): Promise<unknown> {
  return apiRequest(rsvpPath(eventId, token), { anonymous: true, body: { ...loaded, ...changes } });
}
