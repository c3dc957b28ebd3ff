// What the frame's end-to-end flows share: a service with its own data folder,
// people with roles in an event, and operations sent the way the client does.
import { addMember, api, sendEventOps, signIn, startServer } from '../lib/server.mjs';

export { addMember, api, sendEventOps, signIn, startServer };

/** Creates an event through the API; answers its id. */
export async function createEvent(server, token, fields = {}) {
  const start = Date.now() + 40 * 86_400_000;
  const body = {
    title: 'Harbour Gala',
    start,
    end: start + 6 * 3_600_000,
    hours: 6,
    venue: 'Pier 4',
    budgetTotal: 0,
    currency: 'USD',
    tz: 'UTC',
    type: 'Custom',
    ...fields,
  };
  const made = await api(server, 'POST', '/api/events', { token, body });
  if (made.status !== 200) throw new Error(`create failed: ${JSON.stringify(made.body)}`);
  return made.body.id;
}
