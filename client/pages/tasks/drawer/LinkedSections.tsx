// Subtasks, dependencies and files of the task. A section with nothing in it
// and nothing this person may add is left out rather than shown as a bare heading.
import { useMemo } from 'preact/hooks';
import { dependentsOf, isOpenTask, liveItems, liveTasks } from '../../../model';
import type { TaskRecord } from '../../../model';
import { eventHref, memo, TaskRow } from '../../../frame';
import { eventFileUrl } from '../../../service';
import type { DrawerContext } from './drawerContext';
import { FileChooser } from './FileChooser';
import { dependantsLine, dependencyCandidates, waitingTasks } from './taskRules';

export function SubtasksSection(props: { ctx: DrawerContext }) {
  const { task, s, st, rights } = props.ctx;
  // Scans of every task: again only when the records as shown change, not for the service's stamps.
  const subtasks = useMemo(() => liveTasks(s).filter((t) => t.parentId === task.id), [st.recordsVersion, task.id]);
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
}

export function DependenciesSection(props: { ctx: DrawerContext }) {
  const { task, s, st, rights, patch } = props.ctx;
  const deps = task.deps ?? [];
  const shown = deps.filter((id) => s.task[id]);
  const { candidates, line } = useMemo(() => {
    const dependents = dependentsOf(s, task.id);
    return {
      candidates: rights.manage ? dependencyCandidates(s, task, dependents) : [],
      line: dependantsLine(waitingTasks(s, task.id, dependents)),
    };
  }, [st.recordsVersion, task.id, rights.manage]);
  if (!shown.length && !rights.manage && !line) return null;
  return (
    <section>
      <h3>Depends On</h3>
      <div class="row">
        {shown.map((id) => {
          const dep = s.task[id]!;
          return (
            <span key={id} class={isOpenTask(dep) ? 'chip warn' : 'chip ok'}>
              <a href={eventHref(`task/${encodeURIComponent(id)}`)}>{dep.title}</a>
              {rights.manage && (
                <button
                  type="button"
                  class="btn ghost sm"
                  aria-label="Remove dependency"
                  onClick={() => patch({ deps: deps.filter((d) => d !== id) })}
                >
                  ✕
                </button>
              )}
            </span>
          );
        })}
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
          <TaskOptions tasks={candidates} />
        </select>
      )}
      {line && <p class="small muted">{line}</p>}
    </section>
  );
}

// Drawn again only when a listed task changed: an event may hold thousands.
const TaskOptions = memo(
  function TaskOptions(props: { tasks: TaskRecord[] }) {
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
  (a, b) => a.tasks.length === b.tasks.length && a.tasks.every((t, i) => t === b.tasks[i]),
);

export function FilesSection(props: { ctx: DrawerContext }) {
  const { task, s, st, rights } = props.ctx;
  const files = liveItems(s.file).filter((f) => f.attach?.kind === 'task' && f.attach.id === task.id);
  if (!files.length && !rights.update) return null;
  return (
    <section>
      <h3>Files</h3>
      <div class="row">
        {files.map((f) => (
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
}
