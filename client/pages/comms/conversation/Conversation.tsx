// The message pane of one chat room.
import { useEffect, useRef, useState } from 'preact/hooks';
import { encodedRoomId, formatTime, isLead, roomNotificationMatch } from '../../../model';
import type { EventState, MessageRecord } from '../../../model';
import { EmptyState, useEvent } from '../../../frame';
import { eventFileUrl, toast, uploadEventFile } from '../../../service';
import { linkify } from './linkify';
import { dayLabel, roomMessages, startsNewDay, typingLine } from './roomModel';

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
  const messages = roomMessages(s, room);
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
      <div ref={list} class="msgs" aria-live="polite" style={{ flex: 1, overflowY: 'auto', minHeight: 0 }}>
        {messages.length === 0 && <p class="muted">No messages yet. Say hello 👋</p>}
        {messages.map((msg, i) => (
          <div key={msg.id}>
            {startsNewDay(messages, i) && (
              <div class="small muted" style={{ textAlign: 'center', margin: '8px 0' }}>
                {dayLabel(msg.ts ?? 0)}
              </div>
            )}
            <Bubble
              msg={msg}
              s={s}
              eid={st.eid}
              mine={msg.by === me}
              focused={msg.id === focus}
              mayPin={mayPin}
              onReply={() => setReplyTo(msg)}
              onPin={() => void st.patch('message', msg.id, { pinned: !msg.pinned })}
              onDelete={() => void st.del('message', msg.id)}
            />
          </div>
        ))}
      </div>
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

function Bubble(props: {
  msg: MessageRecord;
  s: EventState;
  eid: string;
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
        {formatTime(msg.ts ?? 0)}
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
