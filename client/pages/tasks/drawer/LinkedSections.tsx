// Subtasks, dependencies and files of the task. A section with nothing in it
// and nothing this person may add is left out rather than shown as a bare heading.
import { isOpenTask } from '../../../model';
import type { FileRecord, TaskRecord } from '../../../model';
import { eventHref, memo, TaskRow } from '../../../frame';
import { eventFileUrl } from '../../../service';
import type { DrawerContext } from './drawerContext';
import { drawerPart } from './drawerPart';
import { FileChooser } from './FileChooser';
import type { LinkedTasks } from './linkedTasks';
import { pickRecords, useFollowedPick } from './pickedRecords';

export const SubtasksSection = drawerPart(
  function SubtasksSection(props: { ctx: DrawerContext; subtasks: LinkedTasks['subtasks'] }) {
    const { subtasks } = props;
    const { rights } = props.ctx;
    if (!subtasks.length && !rights.manage) return null;
    return (
      <section>
        <h3>Subtasks</h3>
        <div class="list">
          {subtasks.map((t) => (
            <TaskRow key={t.id} t={t} />
          ))}
        </div>
        {rights.manage && (
          <button type="button" class="btn sm" style={{ marginTop: '8px' }} onClick={props.ctx.openSubtaskDialog}>
            + Subtask
          </button>
        )}
      </section>
    );
  },
  // Its rows show the subtasks' owners and activities.
  { task: [], event: ['member', 'activity', 'meta'] },
);

type DependenciesProps = { ctx: DrawerContext } & Pick<LinkedTasks, 'deps' | 'candidates' | 'waiting'>;

export const DependenciesSection = drawerPart(
  function DependenciesSection(props: DependenciesProps) {
    const { rights, patch } = props.ctx;
    const deps = props.ctx.task.deps ?? [];
    if (!props.deps.length && !rights.manage && !props.waiting) return null;
    return (
      <section>
        <h3>Depends On</h3>
        <div class="row">
          {props.deps.map((dep) => (
            <span key={dep.id} class={isOpenTask(dep) ? 'chip warn' : 'chip ok'}>
              <a href={eventHref(`task/${encodeURIComponent(dep.id)}`)}>{dep.title}</a>
              {rights.manage && (
                <button
                  type="button"
                  class="btn ghost sm"
                  aria-label="Remove dependency"
                  onClick={() => patch({ deps: deps.filter((d) => d !== dep.id) })}
                >
                  ✕
                </button>
              )}
            </span>
          ))}
        </div>
        {rights.manage && (
          <select
            class="in"
            aria-label="Add dependency"
            value=""
            style={{ marginTop: '8px' }}
            onChange={(e) => {
              const select = e.currentTarget as HTMLSelectElement;
              const id = select.value;
              select.value = '';
              if (id) patch({ deps: [...deps, id] });
            }}
          >
            <option value="">+ Must finish first…</option>
            <TaskOptions tasks={props.candidates} />
          </select>
        )}
        {props.waiting && <p class="small muted">{props.waiting}</p>}
      </section>
    );
  },
  { task: ['deps'] },
);

// Drawn again only when a listed task's title changed: an event may hold thousands.
const TaskOptions = memo(
  function TaskOptions(props: { tasks: readonly TaskRecord[] }) {
    return (
      <>
        {props.tasks.map((t) => (
          <option key={t.id} value={t.id}>
            {t.title}
          </option>
        ))}
      </>
    );
  },
  (a, b) =>
    a.tasks === b.tasks ||
    (a.tasks.length === b.tasks.length &&
      a.tasks.every((t, i) => t.id === b.tasks[i]!.id && t.title === b.tasks[i]!.title)),
);

export function FilesSection(props: { ctx: DrawerContext }) {
  const { task, s } = props.ctx;
  const files = useFollowedPick<FileRecord>((last) =>
    pickRecords(s.file, task.id, (f) => f.attach?.kind === 'task' && f.attach.id === task.id, last),
  );
  return <FileList ctx={props.ctx} files={files} />;
}

const FileList = drawerPart(
  function FileList(props: { ctx: DrawerContext; files: readonly FileRecord[] }) {
    const { st, rights } = props.ctx;
    if (!props.files.length && !rights.update) return null;
    return (
      <section>
        <h3>Files</h3>
        <div class="row">
          {props.files.map((f) => (
            <a key={f.id} class="chip" href={eventFileUrl(st.eid, f.id)} target="_blank" rel="noopener noreferrer">
              📎 {f.name}
            </a>
          ))}
          {rights.update && (
            <FileChooser small onFile={(file) => props.ctx.attach(file, false)}>
              Attach
            </FileChooser>
          )}
        </div>
      </section>
    );
  },
  { task: [] },
);
