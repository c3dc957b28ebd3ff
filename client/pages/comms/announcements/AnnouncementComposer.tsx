// The "New Announcement" dialog.
import { useState } from 'preact/hooks';
import { liveItems } from '../../../model';
import type { AnnouncementAudience, AnnouncementPriority, AnnouncementRecord, AudienceType } from '../../../model';
import { DateTimeField, Modal, useEvent } from '../../../frame';
import { TEXT_LIMITS, toast } from '../../../service';
import { ANNOUNCEMENT_AUDIENCES, ANNOUNCEMENT_PRIORITIES } from './priorities';

function selectedValues(e: Event): string[] {
  return [...(e.currentTarget as HTMLSelectElement).selectedOptions].map((o) => o.value);
}

export function AnnouncementComposer(props: { onClose: () => void }) {
  const { st, s } = useEvent();
  const [title, setTitle] = useState('');
  const [body, setBody] = useState('');
  const [priority, setPriority] = useState<AnnouncementPriority>('important');
  const [audience, setAudience] = useState<AnnouncementAudience>({ type: 'all', ids: [] });
  const [expires, setExpires] = useState<number | undefined>(undefined);
  const [ackRequired, setAckRequired] = useState(true);

  const publish = () => {
    const record: Partial<AnnouncementRecord> = { title, body, priority, audience, ackRequired, ts: Date.now() };
    if (expires !== undefined) record.expires = expires;
    void st.put('announcement', record);
    toast('Announcement published.', 'ok');
    props.onClose();
  };

  return (
    <Modal title="New Announcement" onClose={props.onClose}>
      <div class="col">
        <label class="f">
          Title
          <input
            class="in"
            placeholder="e.g. Venue entrance has changed"
            value={title}
            maxLength={TEXT_LIMITS.recordText}
            onInput={(e) => setTitle((e.currentTarget as HTMLInputElement).value)}
          />
        </label>
        <label class="f">
          Message
          <textarea
            class="in"
            rows={4}
            value={body}
            maxLength={TEXT_LIMITS.recordText}
            onInput={(e) => setBody((e.currentTarget as HTMLTextAreaElement).value)}
          />
        </label>
        <div class="row" style={{ flexWrap: 'nowrap' }}>
          <label class="f grow">
            Priority
            <select
              class="in"
              value={priority}
              onChange={(e) => setPriority((e.currentTarget as HTMLSelectElement).value as AnnouncementPriority)}
            >
              {ANNOUNCEMENT_PRIORITIES.map((p) => (
                <option key={p.id} value={p.id}>
                  {p.label}
                </option>
              ))}
            </select>
          </label>
          <label class="f grow">
            Audience
            <select
              class="in"
              value={audience.type}
              onChange={(e) =>
                setAudience({ type: (e.currentTarget as HTMLSelectElement).value as AudienceType, ids: [] })
              }
            >
              {ANNOUNCEMENT_AUDIENCES.map((a) => (
                <option key={a.id} value={a.id}>
                  {a.label}
                </option>
              ))}
            </select>
          </label>
        </div>
        {audience.type === 'activity' && (
          <label class="f">
            Activities
            <select
              class="in"
              multiple
              style={{ minHeight: '90px' }}
              onChange={(e) => setAudience({ type: 'activity', ids: selectedValues(e) })}
            >
              {liveItems(s.activity).map((a) => (
                <option key={a.id} value={a.id} selected={audience.ids?.includes(a.id)}>
                  {a.title}
                </option>
              ))}
            </select>
          </label>
        )}
        {audience.type === 'people' && (
          <label class="f">
            People
            <select
              class="in"
              multiple
              style={{ minHeight: '120px' }}
              onChange={(e) => setAudience({ type: 'people', ids: selectedValues(e) })}
            >
              {liveItems(s.member).map((p) => (
                <option key={p.userId} value={p.userId} selected={audience.ids?.includes(p.userId)}>
                  {p.name}
                </option>
              ))}
            </select>
          </label>
        )}
        <DateTimeField label="Expires (optional)" value={expires} onChange={setExpires} />
        <label class="row small">
          <input
            type="checkbox"
            checked={ackRequired}
            onChange={(e) => setAckRequired((e.currentTarget as HTMLInputElement).checked)}
          />{' '}
          Ask everyone to acknowledge
        </label>
        {priority === 'critical' && (
          <p class="small" style={{ color: 'var(--warn)', margin: 0 }}>
            Critical announcements can reach people even during quiet hours (if the event policy allows).
          </p>
        )}
        <div class="row" style={{ justifyContent: 'flex-end' }}>
          <button type="button" class="btn pri" disabled={!title || !body} onClick={publish}>
            Publish
          </button>
        </div>
      </div>
    </Modal>
  );
}
