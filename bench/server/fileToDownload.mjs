// A service holding one uploaded file of `fileMb` MiB, and the path that downloads it.
import { randomBytes } from 'node:crypto';
import { api, signInUser, startServer } from '../../e2e/lib/server.mjs';

/** Resolves { server, path }; the caller stops the server. */
export async function serviceWithFile(fileMb) {
  const server = await startServer();
  const lead = await signInUser(server, 'lead@bench.example', 'Lead');
  const made = await api(server, 'POST', '/api/events', {
    token: lead.token,
    body: { title: 'Files', start: Date.now() + 86_400_000, end: Date.now() + 90_000_000, tz: 'UTC' },
  });
  const eventId = made.body.id;
  const up = await fetch(`${server.url}/api/events/${eventId}/upload?name=big.bin`, {
    method: 'POST',
    headers: { authorization: `Bearer ${lead.token}`, 'content-type': 'application/octet-stream' },
    body: randomBytes(fileMb << 20),
  });
  const { id } = await up.json();
  return { server, path: `/api/events/${eventId}/files/${id}?token=${encodeURIComponent(lead.downloadKey)}` };
}
