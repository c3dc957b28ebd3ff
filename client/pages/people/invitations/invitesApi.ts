// The invitation requests. Codes and event ids go into paths encoded, whatever the route held.
import { apiRequest } from '../../../service';
import type { RoleId } from '../../../model';

export interface Invitation {
  code: string;
  label: string;
  role: RoleId;
  uses: number;
  maxUses: number;
  exp: number;
}

export interface NewInvitation {
  role: RoleId;
  label: string;
  days: number;
  maxUses: number;
}

export interface InvitationPreview {
  title: string;
  start: number;
  role: string;
  label: string;
}

const invitesPath = (eventId: string) => `/api/events/${encodeURIComponent(eventId)}/invites`;

export const listInvitations = (eventId: string) => apiRequest<Invitation[]>(invitesPath(eventId));

export const createInvitation = (eventId: string, body: NewInvitation) =>
  apiRequest(invitesPath(eventId), { method: 'POST', body });

export const revokeInvitation = (eventId: string, code: string) =>
  apiRequest(invitesPath(eventId), { method: 'DELETE', body: { code } });

export const previewInvitation = (code: string) =>
  apiRequest<InvitationPreview>(`/api/invite/${encodeURIComponent(code)}`);

export const joinEvent = (code: string) => apiRequest<{ id: string }>('/api/join', { body: { code } });

/** The text a failed request carries: the service's own, or "Request failed ({status})". */
export const failureText = (error: unknown) => (error instanceof Error ? error.message : String(error));
