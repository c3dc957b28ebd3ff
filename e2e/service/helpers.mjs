// Small steps the service stories share: a person with an event, a snapshot,
// and people joining through an invitation.
import { addMember, api, connect, sendOps, signInUser, snapshot } from '../lib/server.mjs';

export { connect, snapshot };

export const DAY = 86_400_000;

/** Signs a new person in and creates an event; resolves { token, user, downloadKey, eventId }. */
export async function leadWithEvent(server, email, body = {}) {
  const { token, user, downloadKey } = await signInUser(server, email, email.split('@')[0]);
  const start = body.start ?? Date.now() + 300 * DAY;
  const created = await api(server, 'POST', '/api/events', {
    token,
    body: { title: 'Test event', start, end: start + 8 * 3_600_000, tz: 'UTC', ...body },
  });
  if (created.status !== 200) throw new Error(`event not created: ${JSON.stringify(created.body)}`);
  return { token, user, downloadKey, eventId: created.body.id };
}

/** Invites a new person with this role and lets them join; resolves { token, user, downloadKey }. */
export function joinAs(server, lead, email, role) {
  return addMember(server, lead.token, lead.eventId, email, email.split('@')[0], role, role);
}

/** Sends ops on an open socket and resolves the single result of the last one. */
export async function act(socket, id, data, kind = 'meta') {
  const results = await sendOps(socket, [{ op: 'act', kind, id, data }]);
  return results[0];
}
