import { describe, expect, it, vi } from 'vitest';
import { clickAddress, notificationFor, showAddress } from './pushMessages';
import type { ClientsLike } from './pushMessages';

describe('a push message as a system notification', () => {
  const icons = { icon: '/icon-192.png', badge: '/icon-192.png' };
  it.each([
    ['only a title', '{"title":"Hi"}', 'Hi', { body: '', ...icons, data: { link: '#/' } }],
    ['no data', null, 'Quorvel', { body: '', ...icons, data: { link: '#/' } }],
    ['text that is not JSON', 'plain words', 'Quorvel', { body: 'plain words', ...icons, data: { link: '#/' } }],
    ['JSON that is not a record', '42', 'Quorvel', { body: '42', ...icons, data: { link: '#/' } }],
    [
      'every field',
      '{"title":"Overdue","body":"Book DJ","id":"n1","count":2,"prio":"critical","link":"#/tasks","eid":"ev1"}',
      'Overdue',
      {
        body: 'Book DJ',
        ...icons,
        tag: 'n1',
        renotify: true,
        requireInteraction: true,
        data: { link: '#/tasks', eid: 'ev1' },
      },
    ],
    ['a count of 0', '{"id":"n1","count":0}', 'Quorvel', { body: '', ...icons, tag: 'n1', data: { link: '#/' } }],
    ['a count without an id to replace', '{"count":3}', 'Quorvel', { body: '', ...icons, data: { link: '#/' } }],
    ['a high priority', '{"prio":"high"}', 'Quorvel', { body: '', ...icons, data: { link: '#/' } }],
  ])('%s', (_, data, title, options) => {
    expect(notificationFor(data)).toEqual({ title, options });
  });
});

describe('the address a click opens', () => {
  it.each([
    [{ link: '#/' }, '/#/'],
    [{ link: '#/tasks', eid: 'ev1' }, '/#/e/ev1/tasks'],
    [{ link: 'task/t1', eid: 'ev1' }, '/#/e/ev1/task/t1'],
    [{ link: 'settings#notify', eid: 'a/b' }, '/#/e/a%2Fb/settings#notify'],
    [{ eid: 'ev1' }, '/#/e/ev1/'],
    [null, '/#/'],
  ])('%j → %s', (data, address) => {
    expect(clickAddress(data)).toBe(address);
  });
});

describe('opening the address', () => {
  function windowClient(navigates: boolean) {
    const self = {
      focus: vi.fn(async () => self),
      navigate: vi.fn(async () => {
        if (!navigates) throw new TypeError('This service worker is not the client');
        return self;
      }),
    };
    return self;
  }
  const clientsWith = (windows: unknown[]) => {
    const clients = {
      matchAll: vi.fn(async () => windows),
      openWindow: vi.fn(async () => null),
    } satisfies ClientsLike;
    return clients;
  };

  it('moves the first window there and focuses it, counting windows the worker does not control', async () => {
    const [first, second] = [windowClient(true), windowClient(true)];
    const clients = clientsWith([first, second]);
    await showAddress(clients, '/#/e/ev1/tasks');
    expect(clients.matchAll).toHaveBeenCalledWith({ type: 'window', includeUncontrolled: true });
    expect(first.navigate).toHaveBeenCalledWith('/#/e/ev1/tasks');
    expect(first.focus).toHaveBeenCalled();
    expect(second.navigate).not.toHaveBeenCalled();
    expect(clients.openWindow).not.toHaveBeenCalled();
  });

  it('opens a window at the address when the window found cannot be moved by the worker', async () => {
    const stranger = windowClient(false);
    const clients = clientsWith([stranger]);
    await showAddress(clients, '/#/e/ev1/tasks');
    expect(clients.openWindow).toHaveBeenCalledWith('/#/e/ev1/tasks');
  });

  it('opens a window when there is none', async () => {
    const clients = clientsWith([]);
    await showAddress(clients, '/#/');
    expect(clients.openWindow).toHaveBeenCalledWith('/#/');
  });

  it('counts the window as shown when focusing it is refused', async () => {
    const win = windowClient(true);
    win.focus.mockRejectedValue(new DOMException('Not allowed to focus a window.', 'InvalidAccessError'));
    const clients = clientsWith([win]);
    await showAddress(clients, '/#/');
    expect(clients.openWindow).not.toHaveBeenCalled();
  });
});
