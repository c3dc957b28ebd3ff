import { describe, expect, test } from 'vitest';
import { checkInCard, QUEUED_TEXT, scannedToken } from './checkIn';
import { scaledFrame } from './qrDecoder';

describe('the token in a scanned text', () => {
  test.each([
    ['a link on the service address', 'http://127.0.0.1:8787/#/rsvp/ev1/tok-A_9', 'tok-A_9'],
    ['a link on the page address', 'quorvel://localhost/index.html#/rsvp/evX/Zy_0-k', 'Zy_0-k'],
    ['the bare route', 'rsvp/ev1/abc', 'abc'],
    ['a link with more after the token', 'https://x.test/#/rsvp/ev1/abc?ref=mail', 'abc'],
    ['the first of two', 'rsvp/e/one rsvp/e/two', 'one'],
    ['another QR code', 'https://shop.test/item/42', null],
    ['no token after the event', 'rsvp/ev1/', null],
    ['no event before the token', 'rsvp//abc', null],
  ])('%s', (_case, text, token) => {
    expect(scannedToken(text)).toBe(token);
  });
});

describe('what the card says about an answer', () => {
  test.each([
    [{ ok: true, already: false, guest: 'Ann', party: 1, table: '' }, '✓ Ann checked in', 'ok'],
    [{ ok: true, already: false, guest: 'Ann', party: 4, table: '7' }, '✓ Ann checked in · party of 4 · Table 7', 'ok'],
    [{ ok: true, already: false, party: 2 }, '✓ Guest checked in · party of 2', 'ok'],
    [{ ok: true, already: true, guest: 'Ann', party: 4 }, 'Ann was already checked in.', 'warn'],
    [{ ok: true, already: true }, 'Guest was already checked in.', 'warn'],
    [{ ok: false, error: 'You are not allowed to do this.' }, 'You are not allowed to do this.', 'warn'],
    [{ ok: false }, 'Not found', 'warn'],
    // Offline the store says ok at once; the card must not call that a check-in.
    [{ ok: true, queued: true, id: 'me1' }, QUEUED_TEXT, 'waiting'],
  ])('%j', (result, text, tone) => {
    expect(checkInCard(result)).toEqual({ text, tone });
  });
});

test.each([
  [1280, 720, 640, 360],
  [1000, 563, 640, 360],
  [640, 480, 640, 480],
  [320, 240, 320, 240],
])('a %i x %i frame is decoded at %i x %i', (width, height, w, h) => {
  expect(scaledFrame(width, height)).toEqual({ width: w, height: h });
});
