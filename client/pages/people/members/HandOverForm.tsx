// Moving one person's open work to another member who can take it.
import { useState } from 'preact/hooks';
import { PersonSelect, useEvent } from '../../../frame';
import { isTeam, liveItems } from '../../../model';
import type { MemberRecord } from '../../../model';
import { toast } from '../../../service';
import { handOverPreview } from './members';
import type { HandOverItem } from './members';

/** What of a task moves, in a few words. */
function movingParts(move: HandOverItem): string {
  const parts: string[] = [];
  if (move.owner) parts.push('owner');
  if (move.member) parts.push('team');
  if (move.assignments) parts.push(`${move.assignments} assignment(s)`);
  if (move.items.length) parts.push(`${move.items.length} checklist item(s)`);
  return parts.join(' · ');
}

export function HandOverForm(props: { from: MemberRecord; onDone: () => void }) {
  const { s, st } = useEvent();
  const { from } = props;
  // Only team members and leads may take work over; the service refuses anyone else.
  const canTake = (m: MemberRecord) => m.userId !== from.userId && isTeam(m);
  const takers = liveItems(s.member)
    .filter(canTake)
    .sort((a, b) => (a.name ?? '').localeCompare(b.name ?? ''));
  const [picked, setPicked] = useState<string | undefined>(undefined);
  // Until someone is picked (or when the one picked leaves), the first in the list takes over.
  const to = takers.some((m) => m.userId === picked) ? picked : takers[0]?.userId;
  const [sending, setSending] = useState(false);

  const handOver = async () => {
    if (!to) return;
    setSending(true);
    const result = await st.act('handover', from.userId, { to });
    setSending(false);
    // A refusal already shows the service's text; the form stays open to pick someone else.
    if (!result.ok) return;
    if (result.queued) toast('The hand-over is sent when the connection returns.', 'info');
    else toast(`Moved ${result.moved ?? ''} task(s).`, 'ok');
    props.onDone();
  };

  return (
    <div class="col">
      <p class="muted">
        Every open task, membership and unticked checklist item of {from.name} moves to the person you pick. They are
        notified.
      </p>
      <PersonSelect s={s} label="Who takes over?" allowNone={false} filter={canTake} value={to} onChange={setPicked} />
      <ul class="col small" aria-label="Work that moves">
        {handOverPreview(s, from.userId).map((move) => (
          <li key={move.task.id}>
            <b>{move.task.title}</b> <span class="muted">{movingParts(move)}</span>
            {move.items.map((item) => (
              <div key={item.id} class="muted">
                ☐ {item.text}
              </div>
            ))}
          </li>
        ))}
      </ul>
      <div class="row">
        <button type="button" class="btn pri" disabled={!to || sending} onClick={() => void handOver()}>
          Hand Over
        </button>
      </div>
    </div>
  );
}
