// The task's permanent notes.
import { useState } from 'preact/hooks';
import { formatDateTime } from '../../../model';
import type { CommentRecord } from '../../../model';
import { PersonName } from '../../../frame';
import type { DrawerContext } from './drawerContext';
import { eventZone } from './drawerContext';
import { drawerPart } from './drawerPart';
import { TEXT_LIMITS } from '../../../service';

/** `comments`: the task's comments, in any order. */
export const CommentsTab = drawerPart(CommentsList, { task: [], event: ['member', 'meta'] });

function CommentsList(props: { ctx: DrawerContext; comments: readonly CommentRecord[] }) {
  const { task, st, s, lead, rights } = props.ctx;
  const [text, setText] = useState('');
  const comments = [...props.comments].sort((a, b) => (a.ts ?? 0) - (b.ts ?? 0));
  const add = () => {
    void st.put('comment', { taskId: task.id, text: text.trim(), ts: Date.now() });
    setText('');
  };
  return (
    <div class="col">
      <p class="muted">
        Comments are the permanent record for this task — decisions, measurements, addresses. Use Task Chat for
        back-and-forth.
      </p>
      {comments.map((c) => (
        <div key={c.id} class="card">
          <div class="small">
            <b class="gold">
              <PersonName id={c.by} s={s} />
            </b>{' '}
            <span class="muted">{formatDateTime(c.ts ?? 0, eventZone(s))}</span>
          </div>
          <div style={{ whiteSpace: 'pre-wrap' }}>{c.text}</div>
        </div>
      ))}
      {(rights.update || lead) && (
        <>
          <label class="f">
            Add a comment
            <textarea
              class="in"
              maxLength={TEXT_LIMITS.recordText}
              value={text}
              onInput={(e) => setText((e.currentTarget as HTMLTextAreaElement).value)}
            />
          </label>
          <div class="row">
            <button type="button" class="btn pri" disabled={!text.trim()} onClick={add}>
              Add
            </button>
          </div>
        </>
      )}
    </div>
  );
}
