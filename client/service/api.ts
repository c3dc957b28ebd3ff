// The one road to the service outside the event socket, and the service URLs that cannot go through it.
import { apiBaseUrl, requestBase } from './settings';
import { deviceId, endSession, getDownloadKey, getSessionToken } from './session';

/** The signed-in account: the answer of /api/me and of sign-in. */
export interface UserAccount {
  id: string;
  name: string;
  email: string;
  phone: string;
}

export interface RequestOptions {
  method?: string;
  /** Sent as JSON. */
  body?: unknown;
  /** Sent as it is. */
  raw?: BodyInit;
  /** Content type of a raw body. */
  type?: string;
  /** Gives up after this many milliseconds; the failure counts as unreachable. */
  timeoutMs?: number;
  /** Sent without the session: for public pages whose requests must not carry a person's token. */
  anonymous?: boolean;
}

/** A failure the service answered, with its HTTP status. */
export class RequestError extends Error {
  constructor(
    message: string,
    readonly status: number,
  ) {
    super(message);
  }
}

/**
 * A request that never reached the service (network failure or time-out), as opposed to one it answered.
 * The platform's own texts ("Failed to fetch", "Load failed") tell a person nothing, so it says what happened.
 */
export class UnreachableError extends Error {
  constructor(cause: unknown) {
    super(`The service at ${requestBase()} could not be reached. Check the connection and try again.`, { cause });
  }
}

export function isUnreachable(error: unknown): boolean {
  return error instanceof UnreachableError;
}

function isNetworkFailure(error: unknown): boolean {
  return error instanceof TypeError || (error instanceof DOMException && error.name === 'TimeoutError');
}

async function readAnswer(res: Response): Promise<unknown> {
  const text = await res.text();
  if (!(res.headers.get('content-type') ?? '').includes('json')) return text;
  try {
    return JSON.parse(text);
  } catch {
    throw new RequestError(`Request failed (${res.status})`, res.status);
  }
}

function answerError(answer: unknown): string {
  if (answer && typeof answer === 'object' && !Array.isArray(answer)) {
    const error = (answer as { error?: unknown }).error;
    if (typeof error === 'string') return error;
  }
  return '';
}

export async function apiRequest<T = any>(path: string, options: RequestOptions = {}): Promise<T> {
  const hasBody = options.body !== undefined;
  const headers: Record<string, string> = {};
  const token = options.anonymous ? '' : getSessionToken();
  if (token) headers.authorization = `Bearer ${token}`;
  if (hasBody) headers['content-type'] = 'application/json';
  if (options.type) headers['content-type'] = options.type;
  const method = options.method ?? (hasBody || options.raw !== undefined ? 'POST' : 'GET');
  const body = options.raw !== undefined ? options.raw : hasBody ? JSON.stringify(options.body) : undefined;

  const signal = options.timeoutMs ? AbortSignal.timeout(options.timeoutMs) : undefined;
  let res: Response;
  let answer: unknown;
  try {
    res = await fetch(apiBaseUrl + path, { method, headers, body, signal });
    answer = await readAnswer(res);
  } catch (error) {
    throw isNetworkFailure(error) ? new UnreachableError(error) : error;
  }
  if (res.status === 401 && !options.anonymous) endSession();
  const error = answerError(answer);
  if (!res.ok || error) throw new RequestError(error || `Request failed (${res.status})`, res.status);
  return answer as T;
}

function eventPath(eventId: string): string {
  return `/api/events/${encodeURIComponent(eventId)}`;
}

export function eventSocketUrl(eventId: string): string {
  const base = requestBase().replace(/^http/, 'ws');
  return `${base}${eventPath(eventId)}/ws?token=${encodeURIComponent(getSessionToken())}&dev=${deviceId()}`;
}

/** File links open outside the app (a new tab, the system browser), so they carry the download key. */
export function eventFileUrl(eventId: string, fileId: string): string {
  return `${apiBaseUrl}${eventPath(eventId)}/files/${encodeURIComponent(fileId)}?token=${encodeURIComponent(getDownloadKey())}`;
}

/** The export link opens in a browser tab or the system browser, so it carries the download key too. */
export function eventExportUrl(eventId: string): string {
  return `${apiBaseUrl}${eventPath(eventId)}/export?token=${encodeURIComponent(getDownloadKey())}`;
}

/** Uploads a file; answers the new file record (it also arrives over the socket). */
export function uploadEventFile(
  eventId: string,
  file: File,
  attach = '',
): Promise<{ id: string; [field: string]: unknown }> {
  const query = `name=${encodeURIComponent(file.name)}&attach=${encodeURIComponent(attach)}`;
  return apiRequest(`${eventPath(eventId)}/upload?${query}`, {
    raw: file,
    type: file.type || 'application/octet-stream',
  });
}
