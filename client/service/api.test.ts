// @vitest-environment happy-dom
// @vitest-environment-options {"url": "https://plan.example.org/app/"}
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { apiRequest, eventExportUrl, eventFileUrl, eventSocketUrl, isUnreachable, uploadEventFile } from './api';
import { deviceId, getDownloadKey, getSessionToken, onSessionEnd, setDownloadKey, setSessionToken } from './session';

function answer(status: number, body: string, type = 'application/json') {
  return new Response(body, { status, headers: { 'content-type': type } });
}

let fetchMock: ReturnType<typeof vi.fn>;
beforeEach(() => {
  localStorage.clear();
  location.hash = '';
  fetchMock = vi.fn();
  vi.stubGlobal('fetch', fetchMock);
});
afterEach(() => vi.unstubAllGlobals());

describe('a request to the service', () => {
  test('goes to the page origin with the bearer token and a JSON body', async () => {
    setSessionToken('tok-1');
    fetchMock.mockResolvedValue(answer(200, '{"id":"ev1"}'));
    await expect(apiRequest('/api/events', { body: { title: 'Gala' } })).resolves.toEqual({ id: 'ev1' });
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe('/api/events');
    expect(init).toMatchObject({
      method: 'POST',
      body: '{"title":"Gala"}',
      headers: { authorization: 'Bearer tok-1', 'content-type': 'application/json' },
    });
  });

  test('without a token carries no authorization header and defaults to GET', async () => {
    fetchMock.mockResolvedValue(answer(200, 'null'));
    await expect(apiRequest('/api/me')).resolves.toBeNull();
    expect(fetchMock.mock.calls[0][1]).toEqual({ method: 'GET', headers: {}, body: undefined });
  });

  test.each([
    [
      'a 200 answer whose JSON has error set',
      answer(200, '{"error":"Only coordinators can do this."}'),
      'Only coordinators can do this.',
    ],
    ['a 502 with an HTML body', answer(502, '<h1>Bad gateway</h1>', 'text/html'), 'Request failed (502)'],
    [
      'a 403 with an error text',
      answer(403, '{"error":"You are not allowed to do this."}'),
      'You are not allowed to do this.',
    ],
    ['a JSON answer that does not parse', answer(200, '{"id":'), 'Request failed (200)'],
  ])('fails on %s', async (_case, res, message) => {
    fetchMock.mockResolvedValue(res);
    await expect(apiRequest('/api/overview')).rejects.toThrow(message);
  });

  test.each([
    ['a browser', () => Promise.reject(new TypeError('Failed to fetch'))],
    ['the desktop window', () => Promise.reject(new TypeError('Load failed'))],
    ['a time-out', () => Promise.reject(new DOMException('The operation timed out.', 'TimeoutError'))],
    [
      'an answer cut off mid-body',
      async () => ({ headers: new Headers(), text: () => Promise.reject(new TypeError('network error')) }),
    ],
  ])('a service that cannot be reached (%s) fails with words naming its address', async (_where, failing) => {
    fetchMock.mockImplementation(failing);
    const failure = await apiRequest('/api/auth/code', { body: { email: 'a@b.c' } }).catch((e: unknown) => e);
    expect((failure as Error).message).toBe(
      'The service at https://plan.example.org could not be reached. Check the connection and try again.',
    );
    expect(isUnreachable(failure)).toBe(true);
  });

  test('a 401 ends the session (token gone, listeners told) before failing; other answers leave it', async () => {
    const ended = vi.fn();
    const stopListening = onSessionEnd(ended);
    setSessionToken('tok');
    fetchMock.mockResolvedValue(answer(403, '{"error":"You are not allowed to do this."}'));
    await expect(apiRequest('/api/overview')).rejects.toThrow();
    expect([getSessionToken(), ended.mock.calls.length]).toEqual(['tok', 0]);
    fetchMock.mockResolvedValue(answer(401, '{"error":"Please sign in again."}'));
    await expect(apiRequest('/api/auth/code', { body: { email: 'a@b.c' } })).rejects.toThrow('Please sign in again.');
    expect([getSessionToken(), ended.mock.calls.length]).toEqual(['', 1]);
    stopListening();
    expect(location.hash).toBe('');
  });

  test('an anonymous request leaves the stored session out, and its refusal does not end the session', async () => {
    const ended = vi.fn();
    const stopListening = onSessionEnd(ended);
    setSessionToken('tok');
    fetchMock.mockResolvedValue(answer(401, '{"error":"Invitation not found."}'));
    await expect(apiRequest('/api/rsvp/ev1/t1', { anonymous: true, body: { rsvp: 'maybe' } })).rejects.toThrow(
      'Invitation not found.',
    );
    expect(fetchMock.mock.calls[0][1].headers).toEqual({ 'content-type': 'application/json' });
    expect([getSessionToken(), ended.mock.calls.length]).toEqual(['tok', 0]);
    stopListening();
  });

  test('an upload sends the raw file with its type and encoded name and attach text', async () => {
    fetchMock.mockResolvedValue(answer(200, '{"id":"fi1"}'));
    const file = new File(['x'], 'menu & plan.pdf', { type: 'application/pdf' });
    await expect(uploadEventFile('ev/1', file, 'task:ta 1')).resolves.toEqual({ id: 'fi1' });
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe('/api/events/ev%2F1/upload?name=menu%20%26%20plan.pdf&attach=task%3Ata%201');
    expect(init.method).toBe('POST');
    expect(init.body).toBe(file);
    expect(init.headers['content-type']).toBe('application/pdf');
  });
});

describe('service addresses', () => {
  test('the socket is on the page origin over wss, with the encoded event id, token and device id', () => {
    setSessionToken('a+b/c');
    expect(eventSocketUrl('ev 1/x')).toBe(
      `wss://plan.example.org/api/events/ev%201%2Fx/ws?token=a%2Bb%2Fc&dev=${deviceId()}`,
    );
  });

  test('file links are page-relative and encode both ids; no key gives an empty parameter', () => {
    expect(eventFileUrl('ev1', '../fi?2')).toBe('/api/events/ev1/files/..%2Ffi%3F2?token=');
  });

  test('file and export links carry the download key, never the session token, and the key ends with the session', () => {
    setSessionToken('session-secret');
    setDownloadKey('h.k+1');
    expect(eventFileUrl('ev1', 'fi1')).toBe('/api/events/ev1/files/fi1?token=h.k%2B1');
    expect(eventExportUrl('ev/1')).toBe('/api/events/ev%2F1/export?token=h.k%2B1');
    setSessionToken('');
    expect(getDownloadKey()).toBe('');
    expect(eventFileUrl('ev1', 'fi1')).toBe('/api/events/ev1/files/fi1?token=');
    expect(eventExportUrl('ev1')).toBe('/api/events/ev1/export?token=');
  });

  test('the device id is made once and kept', () => {
    const id = deviceId();
    expect(id).toMatch(/^[0-9a-z]{1,8}$/);
    expect(deviceId()).toBe(id);
    expect(localStorage.getItem('qv.dev')).toBe(id);
  });
});
