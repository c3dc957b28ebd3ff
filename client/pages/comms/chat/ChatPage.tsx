// The chat page: the rooms I take part in, message search, starting a direct
// conversation, and the open room.
import { useMemo, useState } from 'preact/hooks';
import {
  chatRoomList,
  directRoomId,
  encodedRoomId,
  isRoomId,
  liveItems,
  newestMessages,
  roomTitle,
  searchMessages,
  unreadCountsByRoom,
} from '../../../model';
import type { EventState, MessageRecord } from '../../../model';
import { eventHref, goTo, useEvent, useGrowingList } from '../../../frame';
import type { PageProps } from '../../../frame';
import { Conversation, decodeRoomId } from '../conversation';
import { RoomNotifySelect } from './RoomNotifySelect';

/** The room the route names, or null for none or a segment that names no room. */
function routeRoom(arg: string): string | null {
  const room = arg ? decodeRoomId(arg) : null;
  return room && isRoomId(room) ? room : null;
}

function roomLink(room: string): string {
  return eventHref(`chat/${encodedRoomId(room) ?? ''}`);
}

function roomGlyph(s: EventState, room: string): string {
  if (room === 'event') return '🎉';
  if (room === 'guests') return '💌';
  if (room.startsWith('act:')) return s.activity[room.slice(4)]?.icon || '📁';
  if (room.startsWith('task:')) return '☑';
  return '💬';
}

/** "Ann: text…" (the first name in the room list), nothing before the colon for a former member. */
function authorLine(s: EventState, msg: MessageRecord, chars: number, firstName: boolean): string {
  const author = s.member[msg.by ?? ''];
  const name = author && !author.del ? (author.name ?? '') : '';
  return `${firstName ? name.split(' ')[0] : name}: ${msg.text.slice(0, chars)}`;
}

export function ChatPage(props: PageProps) {
  const { st, s, me, m } = useEvent();
  const room = routeRoom(props.arg);
  const [search, setSearch] = useState('');
  const rooms = useMemo(() => chatRoomList(s, m, me), [s, m, me]);
  const newest = useMemo(() => newestMessages(s), [s]);
  const hits = useMemo(() => searchMessages(s, m, search), [s, m, search]);
  const unread = unreadCountsByRoom(st.notifs);
  // A lead on thousands of tasks lists thousands of rooms: draw those near the view.
  const { shown, more } = useGrowingList(rooms, 20);
  const others = liveItems(s.member).filter((p) => p.userId !== me && p.role !== 'guest');

  return (
    <div class={room ? 'chat inroom' : 'chat'}>
      <div class="rooms">
        <h1 class="sr">Chat</h1>
        <input
          class="in"
          placeholder="Search messages"
          aria-label="Search messages"
          value={search}
          onInput={(e) => setSearch((e.currentTarget as HTMLInputElement).value)}
        />
        {hits.length > 0 ? (
          hits.map((hit) => (
            <a
              key={hit.id}
              class="card"
              style={{ padding: '8px 10px' }}
              href={eventHref(`chat/${encodedRoomId(hit.room) ?? ''}?m=${encodeURIComponent(hit.id)}`)}
            >
              <div class="small muted">{roomTitle(s, hit.room, me)}</div>
              <div>{authorLine(s, hit, 80, false)}</div>
            </a>
          ))
        ) : (
          <>
            {shown.map((r) => (
              <RoomEntry
                key={r}
                s={s}
                me={me}
                room={r}
                open={r === room}
                newest={newest.get(r)}
                unread={unread.get(encodedRoomId(r) ?? '') ?? 0}
              />
            ))}
            {more}
            {others.length > 0 && (
              <div class="col" style={{ gap: '6px', marginTop: '8px' }}>
                <div class="small gold">DIRECT MESSAGE</div>
                <select
                  class="in"
                  aria-label="Message someone"
                  value=""
                  onChange={(e) => {
                    const uid = (e.currentTarget as HTMLSelectElement).value;
                    if (uid) goTo(`chat/${encodeURIComponent(directRoomId(me, uid))}`);
                  }}
                >
                  <option value="">Message someone…</option>
                  {others.map((p) => (
                    <option key={p.userId} value={p.userId}>
                      {p.name}
                      {st.online.includes(p.userId) ? ' ● online' : ''}
                    </option>
                  ))}
                </select>
              </div>
            )}
          </>
        )}
      </div>
      <div class="convo">
        {room ? (
          <>
            <div class="row" style={{ flexWrap: 'nowrap' }}>
              <a class="btn ghost sm" href={eventHref('chat')} aria-label="Back to conversations">
                ‹
              </a>
              <b class="grow">{roomTitle(s, room, me)}</b>
              <RoomNotifySelect room={room} />
            </div>
            <Conversation room={room} focus={props.query.get('m') ?? ''} />
          </>
        ) : (
          <p class="muted">Pick a conversation.</p>
        )}
      </div>
    </div>
  );
}

function RoomEntry(props: {
  s: EventState;
  me: string;
  room: string;
  open: boolean;
  newest: MessageRecord | undefined;
  unread: number;
}) {
  const { s, room } = props;
  return (
    <a
      class="card row"
      href={roomLink(room)}
      aria-current={props.open ? 'page' : undefined}
      style={{ padding: '8px 10px', flexWrap: 'nowrap', borderColor: props.open ? 'var(--gold)' : undefined }}
    >
      <span aria-hidden="true">{roomGlyph(s, room)}</span>
      <span class="grow" style={{ minWidth: 0 }}>
        <div class="small">{roomTitle(s, room, props.me)}</div>
        <div class="small muted" style={{ overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>
          {props.newest ? authorLine(s, props.newest, 40, true) : 'No messages yet'}
        </div>
      </span>
      {props.unread > 0 && <span class="badge">{props.unread}</span>}
    </a>
  );
}
