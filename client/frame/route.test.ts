import { describe, expect, test } from 'vitest';
import { parseRoute } from './route';

describe('reading the hash', () => {
  test.each([
    [
      '#/e/ev1/chat/dm%3Au1%3Au2?m=x',
      { first: 'e', eventId: 'ev1', page: 'chat', arg: 'dm%3Au1%3Au2', anchor: '', query: { m: 'x' } },
    ],
    ['#/e/ev1/settings#copy', { first: 'e', eventId: 'ev1', page: 'settings', arg: '', anchor: 'copy', query: {} }],
    ['#/e/ev1/', { first: 'e', eventId: 'ev1', page: '', arg: '', anchor: '', query: {} }],
    ['#/e/ev1/task/t1/extra', { first: 'e', eventId: 'ev1', page: 'task', arg: 't1/extra', anchor: '', query: {} }],
    ['#/e/', { first: 'e', eventId: '', page: '', arg: '', anchor: '', query: {} }],
    ['#/', { first: '', eventId: '', page: '', arg: '', anchor: '', query: {} }],
    ['', { first: '', eventId: '', page: '', arg: '', anchor: '', query: {} }],
    ['#rsvp/ev1/tok1', { first: 'rsvp', eventId: 'ev1', page: 'tok1', arg: '', anchor: '', query: {} }],
    [
      '#/e/ev1/tasks?f=open&who=a/b',
      { first: 'e', eventId: 'ev1', page: 'tasks', arg: '', anchor: '', query: { f: 'open', who: 'a/b' } },
    ],
    [
      '#/e/ev1/tasks?ids=t1,t2?x=1',
      { first: 'e', eventId: 'ev1', page: 'tasks', arg: '', anchor: '', query: { ids: 't1,t2' } },
    ],
    ['#/%%/?/#', { first: '%%', eventId: '', page: '', arg: '', anchor: '', query: { '/#': '' } }],
  ])('%s', (hash, { query, ...expected }) => {
    const route = parseRoute(hash);
    expect(route).toMatchObject(expected);
    expect(Object.fromEntries(route.query)).toEqual(query);
  });
});
