// The side drawer in which one task is read and worked.
import { useMemo, useState } from 'preact/hooks';
import { dependenciesMet, isOverdue, progressOf, TASK_STATUS_LABELS } from '../../../model';
import type { CommentRecord, TaskRecord } from '../../../model';
import { Drawer, PriorityChip, ProgressBar, StatusChip, TabStrip, useEventRecords } from '../../../frame';
import type { TabItem } from '../../../frame';
import { Conversation } from '../../comms/conversation';
import { NewTaskDialog } from '../newTask/NewTaskDialog';
import { CommentsTab } from './CommentsTab';
import { DetailsTab } from './DetailsTab';
import type { DrawerContext } from './drawerContext';
import { HistoryTab } from './HistoryTab';
import { pickRecords, useFollowedPick } from './pickedRecords';
import { ApprovalCard, ProofCard } from './ProofAndApproval';
import { StatusButtons } from './StatusButtons';
import { BlurField } from './BlurField';
import { attachTaskFile } from './taskActions';
import { taskRights } from './taskRules';

type TabId = 'details' | 'chat' | 'comments' | 'history';

/** `focusMessage`: a comment the link points at, scrolled into view. */
export function TaskDrawer(props: { task: TaskRecord; focusMessage?: string; onClose: () => void }) {
  const [tab, setTab] = useState<TabId>('details');
  return (
    <Drawer label={props.task.title} onClose={props.onClose}>
      {/* Keyed by task: typed-but-unsent texts start empty on another task, the tab stays. */}
      <DrawerBody
        key={props.task.id}
        task={props.task}
        focusMessage={props.focusMessage ?? ''}
        tab={tab}
        onTab={setTab}
        onClose={props.onClose}
      />
    </Drawer>
  );
}

function DrawerBody(props: {
  task: TaskRecord;
  focusMessage: string;
  tab: TabId;
  onTab: (tab: TabId) => void;
  onClose: () => void;
}) {
  // Drawn for changes to the records only; the History tab follows the service's stamps itself.
  const { st, s, me, m, lead } = useEventRecords();
  const task = s.task[props.task.id] ?? props.task;
  const [proofNote, setProofNote] = useState('');
  const [subtaskOpen, setSubtaskOpen] = useState(false);
  const ctx: DrawerContext = {
    task,
    s,
    st,
    me,
    lead,
    rights: taskRights(s, m, task),
    patch: (fields) => void st.patch('task', task.id, fields),
    attach: (file, asProof) => void attachTaskFile(st, task, file, asProof),
    openSubtaskDialog: () => setSubtaskOpen(true),
    close: props.onClose,
  };
  // A scan of every task: again only when the records as shown change.
  const pct = useMemo(() => progressOf(s)(task), [st.recordsVersion, task.id]);
  const activity = task.activityId ? s.activity[task.activityId] : undefined;
  const parent = task.parentId ? s.task[task.parentId] : undefined;
  const comments = useFollowedPick<CommentRecord>((last) =>
    pickRecords(s.comment, task.id, (c) => c.taskId === task.id, last),
  );
  const status = task.status ?? 'not_started';
  const tabs: TabItem<TabId>[] = [
    { id: 'details', label: 'Details' },
    { id: 'chat', label: 'Task Chat' },
    { id: 'comments', label: `Comments (${comments.length})` },
    { id: 'history', label: 'History' },
  ];

  return (
    <div class="col">
      <div class="row">
        <span class="muted small grow">
          {s.meta.title}
          {activity && ` → ${activity.title}`}
          {parent && ` → ${parent.title}`}
        </span>
        <button type="button" class="btn ghost sm" aria-label="Close" onClick={props.onClose}>
          ✕
        </button>
      </div>
      <TaskTitle ctx={ctx} />
      <div class="row">
        <StatusChip s={status} />
        <b>{TASK_STATUS_LABELS[status] ?? status}</b>
        <PriorityChip p={task.priority} />
        {task.critical && <span class="chip bad">Critical</span>}
        {isOverdue(task, Date.now()) && <span class="chip bad">Overdue</span>}
        {!dependenciesMet(s, task) && <span class="chip warn">Waiting For Other Tasks</span>}
        <b style={{ marginLeft: 'auto' }}>{pct}%</b>
      </div>
      <ProgressBar pct={pct} />
      {task.pinned && (
        <div class="card" style={{ borderColor: 'var(--gold)' }}>
          <div class="small gold">
            <b>📌 PINNED</b>
          </div>
          {task.pinned}
        </div>
      )}
      {ctx.rights.update && <StatusButtons ctx={ctx} proofNote={proofNote} />}
      <ProofCard ctx={ctx} note={proofNote} onNote={setProofNote} />
      <ApprovalCard ctx={ctx} />
      <TabStrip label="Task sections" tabs={tabs} current={props.tab} onChoose={props.onTab} />
      <div class="drawer-tab">
        {props.tab === 'details' && <DetailsTab ctx={ctx} />}
        {props.tab === 'chat' && (
          <div style={{ height: '60vh', display: 'flex', flexDirection: 'column' }}>
            <Conversation room={`task:${task.id}`} focus={props.focusMessage} />
          </div>
        )}
        {props.tab === 'comments' && <CommentsTab ctx={ctx} comments={comments} />}
        {props.tab === 'history' && <HistoryTab ctx={ctx} />}
      </div>
      {subtaskOpen && <NewTaskDialog parentId={task.id} onClose={() => setSubtaskOpen(false)} />}
    </div>
  );
}

function TaskTitle(props: { ctx: DrawerContext }) {
  const { task, rights } = props.ctx;
  if (!rights.manage) return <h2>{task.title}</h2>;
  // The name is edited in place; the hidden heading keeps the sections below it in order.
  return (
    <>
      <h2 class="sr">{task.title}</h2>
      <BlurField
        style={{ fontSize: '20px', fontWeight: 700 }}
        aria-label="Task name"
        value={task.title}
        onCommit={(typed) => {
          const text = typed.trim();
          if (text && text !== task.title) props.ctx.patch({ title: text });
        }}
      />
    </>
  );
}
