// The message pane of one chat room.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { encodedRoomId, isLead, roomNotificationMatch, timeFormatter } from '../../../model';
import type { EventState, MessageRecord } from '../../../model';
import { EmptyState, memo, useEvent } from '../../../frame';
import type { EventStoreView } from '../../../service';
import { eventFileUrl, TEXT_LIMITS, toast, uploadEventFile } from '../../../service';
import { linkify } from './linkify';
import { dayLabelFormatter, roomMessages, startsNewDay, typingLine } from './roomModel';

export const QUICK_REPLIES = ['On my way', 'Done ✅', 'Need help here', 'Running 10 min late'];

function authorName(s: EventState, by: string | undefined): string {
  return s.member[by ?? '']?.name ?? 'Former Member';
}

/** `focus`: the id of a message to bring into view (from the link), else the newest shows. */
export function Conversation(props: { room: string; focus?: string }) {
  // A room id that cannot stand in an address (a malformed link) opens nothing.
  if (encodedRoomId(props.room) === null) return <EmptyState>Pick a conversation.</EmptyState>;
  return <RoomPane room={props.room} focus={props.focus ?? ''} />;
}

function RoomPane(props: { room: string; focus: string }) {
  const { st, s, me, m } = useEvent();
  const { room, focus } = props;
  const [text, setText] = useState('');
  const [replyTo, setReplyTo] = useState<MessageRecord | null>(null);
  const [important, setImportant] = useState(false);
  const list = useRef<HTMLDivElement>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  // Worked out again only for another state, not at every keystroke in the composer.
  const messages = useMemo(() => roomMessages(s, room), [s, room]);
  const pinned = messages.filter((msg) => msg.pinned);
  const mayPin = isLead(m) || room.startsWith('task:');
  const typing = typingLine(s, st.typing[room], me, Date.now());

  useEffect(() => {
    const box = list.current;
    const target = focus ? document.getElementById(`m-${focus}`) : null;
    if (target && box?.contains(target)) target.scrollIntoView({ block: 'center' });
    else if (box) box.scrollTop = box.scrollHeight;
    const unread = st.notifs.filter((n) => roomNotificationMatch(n, room)).map((n) => n.id);
    if (unread.length) st.read(unread);
  }, [room, messages.length]);

  const sendMessage = () => {
    const body = text.trim();
    if (!body) return;
    const record: Partial<MessageRecord> = { room, text: body, ts: Date.now(), important };
    if (replyTo) record.replyTo = replyTo.id;
    void st.put('message', record);
    setText('');
    setReplyTo(null);
    setImportant(false);
  };

  const attachToMessage = async (file: File) => {
    try {
      const uploaded = await uploadEventFile(st.eid, file, 'message:');
      void st.put('message', { room, text: `📎 ${file.name}`, files: [uploaded.id], ts: Date.now() });
    } catch (error) {
      toast(error instanceof Error ? error.message : String(error), 'bad');
    }
  };

  return (
    <div class="col" style={{ flex: 1, minHeight: 0 }}>
      {pinned.length > 0 && (
        <div class="card" style={{ borderColor: 'var(--gold)', padding: '8px 12px' }}>
          {pinned.map((msg) => (
            <div key={msg.id} class="small">
              📌 <b>{authorName(s, msg.by)}:</b> {msg.text}
            </div>
          ))}
        </div>
      )}
      <MessageList
        listRef={list}
        messages={messages}
        s={s}
        st={st}
        me={me}
        focus={focus}
        mayPin={mayPin}
        onReply={setReplyTo}
      />
      {typing && <div class="small muted">{typing}</div>}
      {replyTo && (
        <div class="row small">
          <span class="grow">
            Replying to {authorName(s, replyTo.by)}: {replyTo.text.slice(0, 50)}
          </span>
          <button type="button" class="btn ghost sm" aria-label="Cancel reply" onClick={() => setReplyTo(null)}>
            ✕
          </button>
        </div>
      )}
      <div class="compose row" style={{ flexWrap: 'nowrap', alignItems: 'flex-end' }}>
        <button type="button" class="btn" title="Attach" aria-label="Attach" onClick={() => fileInput.current?.click()}>
          📎
        </button>
        <input
          ref={fileInput}
          type="file"
          class="sr"
          tabIndex={-1}
          // Reached through the "Attach" button beside it.
          aria-hidden="true"
          onChange={(e) => {
            const input = e.currentTarget as HTMLInputElement;
            const file = input.files?.[0];
            input.value = '';
            if (file) void attachToMessage(file);
          }}
        />
        <textarea
          class="in grow"
          rows={1}
          style={{ minHeight: '42px', height: '42px', resize: 'vertical' }}
          placeholder="Message · @name to mention"
          aria-label="Message"
          value={text}
          maxLength={TEXT_LIMITS.recordText}
          onInput={(e) => {
            setText((e.currentTarget as HTMLTextAreaElement).value);
            st.typingIn(room);
          }}
          onKeyDown={(e) => {
            if (e.key === 'Enter' && !e.shiftKey) {
              e.preventDefault();
              sendMessage();
            }
          }}
        />
        <button
          type="button"
          class={important ? 'btn pri' : 'btn'}
          title="Mark important"
          aria-label="Mark important"
          aria-pressed={important}
          onClick={() => setImportant(!important)}
        >
          !
        </button>
        <button type="button" class="btn pri" disabled={!text.trim()} onClick={sendMessage}>
          Send
        </button>
      </div>
      <div class="row small muted">
        Quick:{' '}
        {QUICK_REPLIES.map((reply) => (
          <button
            key={reply}
            type="button"
            class="chip"
            onClick={() => void st.put('message', { room, text: reply, ts: Date.now() })}
          >
            {reply}
          </button>
        ))}
      </div>
    </div>
  );
}

/** How many messages are drawn at first, and how many more each time the reader scrolls near the top. */
const WINDOW = 15;

/**
 * The newest messages of the room (from the routed one, when it is older),
 * and more as the reader scrolls up, keeping what is in view where it is.
 */
function useRecentWindow(messages: MessageRecord[], focus: string, box: { current: HTMLDivElement | null }) {
  const [count, setCount] = useState(WINDOW);
  const marker = useRef<HTMLDivElement>(null);
  const fromBottom = useRef<number | null>(null);
  const focusAt = focus ? messages.findIndex((msg) => msg.id === focus) : -1;
  const start = Math.max(0, Math.min(messages.length - count, focusAt >= 0 ? focusAt - 10 : messages.length));
  const hidden = start > 0 && typeof IntersectionObserver === 'function';

  useEffect(() => {
    const el = marker.current;
    if (!hidden || !el) return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (!entries.some((e) => e.isIntersecting) || !box.current) return;
        fromBottom.current = box.current.scrollHeight - box.current.scrollTop;
        setCount((n) => n + WINDOW);
      },
      { root: box.current, rootMargin: '400px 0px 0px 0px' },
    );
    observer.observe(el);
    return () => observer.disconnect();
  }, [hidden, start]);

  useLayoutEffect(() => {
    if (fromBottom.current === null || !box.current) return;
    box.current.scrollTop = box.current.scrollHeight - fromBottom.current;
    fromBottom.current = null;
  }, [start]);

  return {
    start: hidden ? start : 0,
    more: hidden ? <div ref={marker} class="more-above" aria-hidden="true" style={{ height: '1px' }} /> : null,
  };
}

const MessageList = memo(function MessageList(props: {
  listRef: { current: HTMLDivElement | null };
  messages: MessageRecord[];
  s: EventState;
  st: EventStoreView;
  me: string;
  focus: string;
  mayPin: boolean;
  onReply: (msg: MessageRecord) => void;
}) {
  const { messages, s, st, me, focus } = props;
  const { start, more } = useRecentWindow(messages, focus, props.listRef);
  // One formatter of each kind for the whole list: making one costs far more than using it.
  const time = timeFormatter();
  const day = dayLabelFormatter();
  return (
    <div ref={props.listRef} class="msgs" aria-live="polite" style={{ flex: 1, overflowY: 'auto', minHeight: 0 }}>
      {messages.length === 0 && <p class="muted">No messages yet. Say hello 👋</p>}
      {more}
      {messages.slice(start).map((msg, i) => (
        <div key={msg.id}>
          {startsNewDay(messages, start + i) && (
            <div class="small muted" style={{ textAlign: 'center', margin: '8px 0' }}>
              {day(msg.ts ?? 0)}
            </div>
          )}
          <Bubble
            msg={msg}
            s={s}
            eid={st.eid}
            time={time(msg.ts ?? 0)}
            mine={msg.by === me}
            focused={msg.id === focus}
            mayPin={props.mayPin}
            onReply={() => props.onReply(msg)}
            onPin={() => void st.patch('message', msg.id, { pinned: !msg.pinned })}
            onDelete={() => void st.del('message', msg.id)}
          />
        </div>
      ))}
    </div>
  );
});

function Bubble(props: {
  msg: MessageRecord;
  s: EventState;
  eid: string;
  /** The message's time of day, as the list shows it. */
  time: string;
  mine: boolean;
  focused: boolean;
  mayPin: boolean;
  onReply: () => void;
  onPin: () => void;
  onDelete: () => void;
}) {
  const { msg, s } = props;
  const quoted = msg.replyTo ? s.message[msg.replyTo] : undefined;
  const classes = ['msg', props.mine && 'me', msg.pinned && 'pin'].filter(Boolean).join(' ');
  return (
    <div
      id={`m-${msg.id}`}
      class={classes}
      style={{
        marginLeft: props.mine ? 'auto' : undefined,
        outline: props.focused ? '2px solid var(--aqua)' : undefined,
        overflowWrap: 'anywhere',
      }}
    >
      {!props.mine && <div class="who">{authorName(s, msg.by)}</div>}
      {quoted && !quoted.del && (
        <div class="small muted" style={{ borderLeft: '3px solid var(--gold)', paddingLeft: '6px' }}>
          ↪ {authorName(s, quoted.by)}: {quoted.text.slice(0, 60)}
        </div>
      )}
      <div style={{ whiteSpace: 'pre-wrap' }}>
        {msg.important && <b style={{ color: 'var(--warn)' }}>! </b>}
        {linkify(msg.text).map((run, i) =>
          run.href ? (
            <a key={i} href={run.href} target="_blank" rel="noopener noreferrer">
              {run.text}
            </a>
          ) : (
            run.text
          ),
        )}
      </div>
      {(msg.files ?? []).map((id) => {
        const file = s.file[id];
        if (!file) return null;
        const url = eventFileUrl(props.eid, id);
        return file.type?.startsWith('image/') ? (
          <img
            key={id}
            src={url}
            alt={file.name}
            style={{ maxWidth: '240px', borderRadius: '8px', display: 'block' }}
          />
        ) : (
          <a key={id} href={url} target="_blank" rel="noopener noreferrer">
            📎 {file.name}
          </a>
        );
      })}
      <div class="when">
        {props.time}
        {msg.edited && ' · edited'}
        {msg.pending && ' · sending…'}{' '}
        <button type="button" class="btn ghost sm" onClick={props.onReply}>
          Reply
        </button>
        {props.mayPin && (
          <button type="button" class="btn ghost sm" onClick={props.onPin}>
            {msg.pinned ? 'Unpin' : 'Pin'}
          </button>
        )}
        {props.mine && (
          <button type="button" class="btn ghost sm" onClick={props.onDelete}>
            Delete
          </button>
        )}
      </div>
    </div>
  );
}
