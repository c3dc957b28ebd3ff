// What the frame's end-to-end flows share: a service with its own data folder,
// people with roles in an event, and operations sent the way the client does.
import { api, openSocket, sendOps, signIn, startServer } from '../lib/server.mjs';

export { api, signIn, startServer };

/** Creates an event through the API; answers its id. */
export async function createEvent(server, token, fields = {}) {
  const start = Date.now() + 40 * 86_400_000;
  const body = { title: 'Harbour Gala', start, end: start + 6 * 3_600_000, hours: 6, venue: 'Pier 4', budgetTotal: 0, currency: 'USD', tz: 'UTC', type: 'Custom', ...fields };
  const made = await api(server, 'POST', '/api/events', { token, body });
  if (made.status !== 200) throw new Error(`create failed: ${JSON.stringify(made.body)}`);
  return made.body.id;
}

/** Signs a new person in and lets them join the event with the given role; answers { token, user }. */
export async function addMember(server, leadToken, eventId, role, email, name) {
  const invite = await api(server, 'POST', `/api/events/${eventId}/invites`, {
    token: leadToken,
    body: { role, label: '', days: 7, maxUses: 1 },
  });
  if (invite.status !== 200) throw new Error(`invite failed: ${JSON.stringify(invite.body)}`);
  const token = await signIn(server, email, name);
  const joined = await api(server, 'POST', '/api/join', { token, body: { code: invite.body.code } });
  if (joined.status !== 200) throw new Error(`join failed: ${JSON.stringify(joined.body)}`);
  const me = await api(server, 'GET', '/api/me', { token });
  return { token, user: me.body };
}

/** Sends operations over the event socket as the client does; answers the acknowledgement's results. */
export async function sendEventOps(server, token, eventId, ops) {
  const socket = await openSocket(server, eventId, token);
  try {
    await socket.next((m) => m.t === 'presence');
    return await sendOps(socket, ops);
  } finally {
    socket.close();
  }
}
