// Puts a whole sample event into the running service: the event is created
// through POST /api/events and every record goes in through the event socket.
import { api, openSocket, sendOps } from './server.mjs';

// Members join through invitations and files through uploads; the creator
// becomes the event's administrator. Direct messages of other people cannot be
// written on their behalf, so they are left out too.
const SKIPPED = new Set(['member', 'file']);
const META_FIELDS = ['title', 'type', 'start', 'end', 'tz', 'venue', 'currency', 'budgetTotal'];

/**
 * Creates an event from a fixture EventState ({ meta, task: {...}, ... }).
 * Resolves { eventId, results } where results are the acks of every record.
 */
export async function seedEvent(server, token, state) {
  const meta = state.meta ?? {};
  const body = {};
  for (const k of META_FIELDS) if (meta[k] !== undefined) body[k] = meta[k];
  body.title ??= 'Seeded event';
  body.start ??= Date.now() + 86_400_000;
  body.end ??= body.start + 3_600_000;
  const created = await api(server, 'POST', '/api/events', { token, body });
  if (created.status !== 200) throw new Error(`event not created: ${JSON.stringify(created.body)}`);
  const eventId = created.body.id;

  const ops = [];
  const rest = { ...meta };
  for (const k of [...META_FIELDS, 'color', 'phaseOverride']) delete rest[k];
  if (Object.keys(rest).length) ops.push({ op: 'patch', kind: 'meta', id: 'main', data: rest });
  for (const [kind, records] of Object.entries(state)) {
    if (kind === 'meta' || SKIPPED.has(kind) || !records) continue;
    for (const [id, rec] of Object.entries(records)) {
      if (rec?.del || (kind === 'message' && String(rec.room).startsWith('dm:'))) continue;
      ops.push({ op: 'put', kind, id, data: { ...rec, id } });
    }
  }
  const socket = await openSocket(server, eventId, token);
  try {
    await socket.next((m) => m.t === 'presence');
    const results = ops.length ? await sendOps(socket, ops) : [];
    const refused = results.filter((r) => !r.ok);
    if (refused.length) throw new Error(`seed refused: ${JSON.stringify(refused.slice(0, 3))}`);
    return { eventId, results };
  } finally {
    socket.close();
  }
}
