// What a form's Save sends: the copy it edited, without the record's bookkeeping.

const NOT_SENT = new Set(['id', 'ver', 'upd', 'by', 'pending', 'del']);

/** Every field of the copy; a cleared field is held as null so that the service clears it. */
export function patchFields(copy: object): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(copy)) {
    if (!NOT_SENT.has(key) && value !== undefined) out[key] = value;
  }
  return out;
}

/** A new record: the copy without empty fields. */
export function putFields(copy: object): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(copy)) {
    if (!NOT_SENT.has(key) && value !== null && value !== undefined) out[key] = value;
  }
  return out;
}
