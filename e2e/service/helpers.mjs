// Small steps the service stories share: a person with an event, a snapshot,
// and people joining through an invitation.
import { api, openSocket, sendOps, signInUser } from '../lib/server.mjs';

export const DAY = 86_400_000;

/** Signs a new person in and creates an event; resolves { token, user, eventId }. */
export async function leadWithEvent(server, email, body = {}) {
  const { token, user } = await signInUser(server, email, email.split('@')[0]);
  const start = body.start ?? Date.now() + 300 * DAY;
  const created = await api(server, 'POST', '/api/events', {
    token,
    body: { title: 'Test event', start, end: start + 8 * 3_600_000, tz: 'UTC', ...body },
  });
  if (created.status !== 200) throw new Error(`event not created: ${JSON.stringify(created.body)}`);
  return { token, user, eventId: created.body.id };
}

/** Opens a socket and resolves { socket, snap } after "hello". */
export async function connect(server, eventId, token) {
  const socket = await openSocket(server, eventId, token);
  socket.send({ t: 'hello', since: 0 });
  const snap = await socket.next((m) => m.t === 'snap');
  return { socket, snap };
}

/** The person's snapshot of the event, on a socket opened and closed for it. */
export async function snapshot(server, eventId, token) {
  const { socket, snap } = await connect(server, eventId, token);
  socket.close();
  return snap;
}

/** Invites a new person with this role and lets them join; resolves { token, user }. */
export async function joinAs(server, lead, email, role) {
  const invite = await api(server, 'POST', `/api/events/${lead.eventId}/invites`, {
    token: lead.token,
    body: { role, label: role, days: 7, maxUses: 1 },
  });
  if (invite.status !== 200) throw new Error(`invite refused: ${JSON.stringify(invite.body)}`);
  const person = await signInUser(server, email, email.split('@')[0]);
  const joined = await api(server, 'POST', '/api/join', { token: person.token, body: { code: invite.body.code } });
  if (joined.status !== 200) throw new Error(`join refused: ${JSON.stringify(joined.body)}`);
  return person;
}

/** Sends ops on an open socket and resolves the single result of the last one. */
export async function act(socket, id, data, kind = 'meta') {
  const results = await sendOps(socket, [{ op: 'act', kind, id, data }]);
  return results[0];
}
