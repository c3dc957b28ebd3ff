// The Details tab: the task's fields in place, then its lists and actions.
import { formatDateTime, liveItems } from '../../../model';
import type { Priority, ProofKind } from '../../../model';
import { DateTimeField, PeopleChecklist, PersonName, PersonSelect, relativeTime } from '../../../frame';
import { ActivityOptions, LabeledSelect, PriorityOptions } from '../selects';
import { AssignmentsSection } from './AssignmentsSection';
import { BlurField } from './BlurField';
import { ChecklistSection } from './ChecklistSection';
import type { DrawerContext } from './drawerContext';
import { eventZone } from './drawerContext';
import { drawerPart } from './drawerPart';
import { DependenciesSection, FilesSection, SubtasksSection } from './LinkedSections';
import { useLinkedTasks } from './linkedTasks';
import { TaskActionsRow } from './TaskActionsRow';
import { parseEstimate, parseReminders, parseRepeat, remindersText } from './taskRules';

const PROOF_OPTIONS: Array<[ProofKind, string]> = [
  ['none', 'None'],
  ['photo', 'Photo'],
  ['file', 'Document'],
  ['note', 'Note'],
];

export function DetailsTab(props: { ctx: DrawerContext }) {
  const { ctx } = props;
  const linked = useLinkedTasks(ctx);
  return (
    <div class="col">
      {ctx.rights.manage ? <ManagedFields ctx={ctx} /> : <ReadOnlyFields ctx={ctx} />}
      <ChecklistSection ctx={ctx} />
      <AssignmentsSection ctx={ctx} />
      <SubtasksSection ctx={ctx} subtasks={linked.subtasks} />
      <DependenciesSection ctx={ctx} deps={linked.deps} candidates={linked.candidates} waiting={linked.waiting} />
      <FilesSection ctx={ctx} />
      {ctx.rights.manage && <PinnedAndReminders ctx={ctx} />}
      <TaskActionsRow ctx={ctx} />
    </div>
  );
}

const PinnedAndReminders = drawerPart(
  function PinnedAndReminders(props: { ctx: DrawerContext }) {
    const { ctx } = props;
    return (
      <>
        <label class="f">
          Pinned Information
          <BlurField
            value={ctx.task.pinned ?? ''}
            placeholder="e.g. Venue loading must use the south entrance."
            onCommit={(text) => text !== (ctx.task.pinned ?? '') && ctx.patch({ pinned: text })}
          />
        </label>
        <label class="f">
          Reminders (minutes before due, comma separated)
          <BlurField
            value={remindersText(ctx.s, ctx.task)}
            onCommit={(text) => ctx.patch({ reminders: parseReminders(text) })}
          />
        </label>
      </>
    );
  },
  { task: ['pinned', 'reminders'], event: ['meta'] },
);

const ManagedFields = drawerPart(FieldEditors, {
  task: [
    'ownerId',
    'activityId',
    'start',
    'due',
    'priority',
    'estMins',
    'memberIds',
    'description',
    'critical',
    'needsApproval',
    'proof',
    'recur',
    'approverId',
  ],
  event: ['member', 'activity'],
});

function FieldEditors(props: { ctx: DrawerContext }) {
  const { task, s, patch } = props.ctx;
  const select = (e: Event) => (e.currentTarget as HTMLSelectElement).value;
  return (
    <>
      <div class="grid g2">
        <PersonSelect
          s={s}
          label="Task Owner (accountable)"
          value={task.ownerId}
          onChange={(id) => patch({ ownerId: id ?? null })}
        />
        <LabeledSelect
          label="Activity"
          value={task.activityId ?? ''}
          onChange={(id) => patch({ activityId: id || null })}
        >
          <option value="">— None —</option>
          <ActivityOptions activities={liveItems(s.activity)} />
        </LabeledSelect>
        <DateTimeField label="Start" value={task.start} onChange={(when) => patch({ start: when ?? null })} />
        <DateTimeField label="Due" value={task.due} onChange={(when) => patch({ due: when ?? null })} />
        <LabeledSelect
          label="Priority"
          value={task.priority ?? 'normal'}
          onChange={(p) => patch({ priority: p as Priority })}
        >
          <PriorityOptions />
        </LabeledSelect>
        <label class="f">
          Estimated Time (minutes)
          <BlurField
            type="number"
            min={5}
            step={15}
            value={String(task.estMins || 60)}
            onCommit={(text) => patch({ estMins: parseEstimate(text) })}
          />
        </label>
      </div>
      <PeopleChecklist
        s={s}
        label="Task Team"
        value={task.memberIds ?? []}
        onChange={(memberIds) => patch({ memberIds })}
      />
      <label class="f">
        Description
        <BlurField
          multiline
          value={task.description ?? ''}
          onCommit={(text) => text !== (task.description ?? '') && patch({ description: text })}
        />
      </label>
      <div class="row">
        <label class="chip">
          <input
            type="checkbox"
            checked={!!task.critical}
            onChange={(e) => patch({ critical: (e.currentTarget as HTMLInputElement).checked })}
          />{' '}
          Critical
        </label>
        <label class="chip">
          <input
            type="checkbox"
            checked={!!task.needsApproval}
            onChange={(e) => patch({ needsApproval: (e.currentTarget as HTMLInputElement).checked })}
          />{' '}
          Needs Approval
        </label>
        <label class="chip">
          Proof{' '}
          <select value={task.proof ?? 'none'} onChange={(e) => patch({ proof: select(e) as ProofKind })}>
            {PROOF_OPTIONS.map(([id, label]) => (
              <option key={id} value={id}>
                {label}
              </option>
            ))}
          </select>
        </label>
        <label class="chip">
          Repeat every{' '}
          <BlurField
            type="number"
            min={0}
            style={{ width: '60px', minHeight: 0, padding: '2px 6px' }}
            value={String(task.recur?.everyDays ?? 0)}
            onCommit={(text) => patch({ recur: parseRepeat(text) })}
          />{' '}
          days
        </label>
      </div>
      {task.needsApproval && (
        <PersonSelect
          s={s}
          label="Approver"
          value={task.approverId}
          onChange={(id) => patch({ approverId: id ?? null })}
        />
      )}
    </>
  );
}

// Drawn with the drawer: its due time reads relative to now.
function ReadOnlyFields(props: { ctx: DrawerContext }) {
  const { task, s } = props.ctx;
  const zone = eventZone(s);
  const team = (task.memberIds ?? []).map((id) => s.member[id]).filter((m) => m && !m.del);
  return (
    <>
      <div class="grid g2">
        <div>
          <div class="small muted">Task Owner</div>
          <PersonName id={task.ownerId} s={s} />
        </div>
        {task.start != null && (
          <div>
            <div class="small muted">Start</div>
            {formatDateTime(task.start, zone)}
          </div>
        )}
        {task.due != null && (
          <div>
            <div class="small muted">Due</div>
            {formatDateTime(task.due, zone)} ({relativeTime(task.due)})
          </div>
        )}
      </div>
      <div>Team: {team.length ? team.map((m) => m!.name).join(', ') : '—'}</div>
      {task.description && <p style={{ whiteSpace: 'pre-wrap' }}>{task.description}</p>}
    </>
  );
}
