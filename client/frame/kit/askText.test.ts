import { afterEach, expect, test, vi } from 'vitest';
import { askText } from './askText';

afterEach(() => vi.unstubAllGlobals());

test.each([
  { what: 'a cancelled question', answer: null, limit: 5, kept: null },
  { what: 'an answer within the limit', answer: 'Fish', limit: 5, kept: 'Fish' },
  { what: 'an answer of the limit exactly', answer: 'Salad', limit: 5, kept: 'Salad' },
  { what: 'a longer answer', answer: 'Salmon', limit: 5, kept: 'Salmo' },
  // Each emoji is two UTF-16 units and one character to the service: none is split.
  { what: 'emoji counted as one character each', answer: '🎉🎉🎉', limit: 2, kept: '🎉🎉' },
  { what: 'an emoji not cut in half', answer: 'ab🎉', limit: 3, kept: 'ab🎉' },
])('$what', ({ answer, limit, kept }) => {
  vi.stubGlobal('prompt', () => answer);
  expect(askText('Which?', '', limit)).toBe(kept);
});

test('offers the initial text and cuts at the record limit unless told', () => {
  const ask = vi.fn(() => 'x'.repeat(12_400));
  vi.stubGlobal('prompt', ask);
  expect(askText('Title?', 'Caterer')).toBe('x'.repeat(10_000));
  expect(ask).toHaveBeenCalledWith('Title?', 'Caterer');
});
