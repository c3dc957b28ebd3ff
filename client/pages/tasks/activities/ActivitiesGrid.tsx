// The Activities view: one card per activity with its progress, and its editor.
import { useState } from 'preact/hooks';
import { activityProgress, liveRecords } from '../../../model';
import type { ActivityRecord } from '../../../model';
import { EmptyState, eventHref, Modal, PersonName, ProgressBar, useEvent } from '../../../frame';
import { ActivityEditor } from './ActivityEditor';
import type { ActivityDraft } from './activitySave';

export function sortedActivities(activities: readonly ActivityRecord[]): ActivityRecord[] {
  return activities
    .map((a, i) => ({ a, i }))
    .sort((x, y) => (x.a.order ?? 0) - (y.a.order ?? 0) || x.i - y.i)
    .map((x) => x.a);
}

export function ActivitiesGrid(props: { onShowTasks: (activityId: string) => void }) {
  const { s, me, lead } = useEvent();
  const [editing, setEditing] = useState<ActivityDraft | null>(null);
  const activities = sortedActivities(liveRecords(s, 'activity'));
  const close = () => setEditing(null);

  return (
    <div class="col">
      {lead && (
        <div class="row">
          <button type="button" class="btn" onClick={() => setEditing({ title: '', icon: '📌' })}>
            + Activity
          </button>
        </div>
      )}
      {activities.length === 0 ? (
        <EmptyState>No activities yet.</EmptyState>
      ) : (
        <div class="grid g3">
          {activities.map((a) => {
            const stats = activityProgress(s, a);
            return (
              <div key={a.id} class="card">
                <div class="row">
                  <h2 class="grow" style={{ margin: 0 }}>
                    {a.icon} {a.title}
                  </h2>
                  <b>{stats.pct}%</b>
                </div>
                <ProgressBar pct={stats.pct} />
                <p class="small muted">
                  Owner: <PersonName id={a.ownerId} s={s} /> · {stats.done}/{stats.total} tasks
                </p>
                {a.description && <p>{a.description}</p>}
                <div class="row">
                  <button type="button" class="btn sm" onClick={() => props.onShowTasks(a.id)}>
                    Tasks
                  </button>
                  <a class="btn sm" href={eventHref(`chat/${encodeURIComponent(`act:${a.id}`)}`)}>
                    Chat
                  </a>
                  {(lead || (!!a.ownerId && a.ownerId === me)) && (
                    <button type="button" class="btn ghost sm" onClick={() => setEditing(structuredClone(a))}>
                      Edit
                    </button>
                  )}
                </div>
              </div>
            );
          })}
        </div>
      )}
      {editing && (
        <Modal title={editing.id ? 'Edit Activity' : 'New Activity'} onClose={close}>
          <ActivityEditor activity={editing} onDone={close} />
        </Modal>
      )}
    </div>
  );
}
