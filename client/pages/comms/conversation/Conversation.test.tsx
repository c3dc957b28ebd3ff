// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { Conversation } from './Conversation';
import { openTestEvent, sentOps } from '../../../testing/store';
import { makeState } from '../../../testing/state';

function seed(role: 'admin' | 'member' = 'member') {
  const state = makeState({
    task: [{ id: 'ta1', title: 'Book band' }],
    member: [
      { id: 'u1', userId: 'u1', role, name: 'Ann' },
      { id: 'u2', userId: 'u2', role: 'member', name: 'Bo' },
    ],
    message: [
      { id: 'me1', room: 'task:ta1', text: 'see https://x.io/a, or javascript:alert(1)', ts: 1000, by: 'u2' },
      { id: 'me2', room: 'event', text: 'hello all', ts: 1000, by: 'u2' },
    ],
  });
  return openTestEvent(state, 'u1');
}

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  location.hash = '';
});

describe('conversation', () => {
  it('makes only http(s) runs links and leaves other text as text', () => {
    seed();
    render(<Conversation room="task:ta1" />);
    const links = [...document.querySelectorAll('.msg a')];
    expect(links.map((a) => a.getAttribute('href'))).toEqual(['https://x.io/a,']);
    expect(links[0]!.getAttribute('rel')).toBe('noopener noreferrer');
    expect(document.querySelector('.msg')!.textContent).toContain('javascript:alert(1)');
  });

  it('sends the trimmed text with its reply and clears the composer at once', () => {
    const { socket } = seed();
    render(<Conversation room="task:ta1" />);
    fireEvent.click(screen.getByText('Reply'));
    const box = screen.getByLabelText('Message') as HTMLTextAreaElement;
    fireEvent.input(box, { target: { value: '   ' } });
    expect((screen.getByText('Send') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.input(box, { target: { value: '  on it  ' } });
    fireEvent.keyDown(box, { key: 'Enter' });
    const put = sentOps(socket).find((op) => op.kind === 'message')!;
    expect(put.data).toMatchObject({ room: 'task:ta1', text: 'on it', replyTo: 'me1', important: false });
    expect(box.value).toBe('');
    expect(screen.queryByText(/Replying to/)).toBeNull();
  });

  it('marks read only the notifications whose chat link names this room whole', () => {
    const { st, socket } = seed();
    const links = {
      n1: 'chat/task%3Ata1?m=me1',
      n2: 'chat/task%3Ata12?m=x',
      n3: 'tasks?q=task%3Ata1',
      n4: '#/chat/task%3Ata1',
    };
    for (const [id, link] of Object.entries(links)) socket.receive({ t: 'notif', n: { id, link, type: 'message' } });
    render(<Conversation room="task:ta1" />);
    expect(st.notifs.filter((n) => !n.read).map((n) => n.id)).toEqual(['n3', 'n2']);
    expect(socket.sentOfType('read').flatMap((m: { ids: string[] }) => m.ids)).toEqual(['n4', 'n1']);
  });

  it('lets everyone pin in a task room but only leads elsewhere; Delete only on my own', () => {
    seed('member');
    const { unmount } = render(<Conversation room="task:ta1" />);
    expect(screen.getByText('Pin')).toBeTruthy();
    expect(screen.queryByText('Delete')).toBeNull();
    unmount();
    render(<Conversation room="event" />);
    expect(screen.queryByText('Pin')).toBeNull();
  });

  it('shows the empty state for a room id that cannot stand in an address', () => {
    seed();
    render(<Conversation room={'\uD800'} />);
    expect(screen.getByText('Pick a conversation.')).toBeTruthy();
  });

  it('draws the newest messages of a long room, reaching back to a routed older one', () => {
    const observed: Element[] = [];
    vi.stubGlobal(
      'IntersectionObserver',
      class {
        observe = (el: Element) => observed.push(el);
        disconnect = () => undefined;
      },
    );
    const message = Array.from({ length: 100 }, (_, i) => ({
      id: `m${i}`,
      room: 'event',
      text: `n${i}`,
      ts: 1000 + i,
    }));
    openTestEvent(makeState({ member: [{ userId: 'u1', name: 'Ann' }], message }), 'u1');
    const shown = () => [...document.querySelectorAll('.msg')].map((el) => el.id);
    const { unmount } = render(<Conversation room="event" />);
    expect(shown()).toEqual(Array.from({ length: 15 }, (_, i) => `m-m${85 + i}`));
    expect(observed).toHaveLength(1);
    unmount();
    render(<Conversation room="event" focus="m20" />);
    expect(shown()[0]).toBe('m-m10');
    expect(shown()).toHaveLength(90);
  }, 20_000);
});
