// Everyone in the event with their role, open work, contact and presence; leads
// change roles, titles and membership, hand work over and manage invitations.
import { useState } from 'preact/hooks';
import { askText, eventHref, Modal, useEvent, useTick, NO_WRAP, telHref } from '../../../frame';
import { directRoomId, formatDate, ROLE_LABELS } from '../../../model';
import type { MemberRecord, RoleId } from '../../../model';
import { InviteDialog } from '../invitations/InviteDialog';
import { OpenInvitations } from '../invitations/OpenInvitations';
import { useInvitations } from '../invitations/useInvitations';
import { AwayDatesForm } from './AwayDatesForm';
import { HandOverForm } from './HandOverForm';
import { isAwayNow, memberIds, memberList, openTaskCounts, roleChoices, workloadFindings } from './members';

export function PeoplePage() {
  useTick();
  const { s, st, lead } = useEvent();
  const now = Date.now();
  const [inviting, setInviting] = useState(false);
  const [handingOver, setHandingOver] = useState<MemberRecord | null>(null);
  const [awayOpen, setAwayOpen] = useState(false);
  const invitations = useInvitations(st.eid, lead, memberIds(s));
  const findings = workloadFindings(s, now);
  const counts = openTaskCounts(s);
  const closeInvite = () => {
    setInviting(false);
    invitations.reload();
  };

  return (
    <div class="col">
      <div class="top row">
        <h1 class="grow">People</h1>
        {lead && (
          <button type="button" class="btn pri" onClick={() => setInviting(true)}>
            + Invite People
          </button>
        )}
        <button type="button" class="btn" onClick={() => setAwayOpen(true)}>
          My Away Dates
        </button>
      </div>
      {findings.length > 0 && (
        <div class="card">
          <h2>Workload</h2>
          {findings.map((f, i) => (
            <div key={i} class="small">
              🟡 {f.text}. <span class="muted">{f.why}</span>
            </div>
          ))}
        </div>
      )}
      <div class="card">
        {/* Positioned, so the hidden heading of the actions scrolls with the table instead of widening the page. */}
        <div class="scroll-x" style={{ position: 'relative' }} tabIndex={0} role="region" aria-label="Members">
          {/* Names and buttons stay whole: a narrow window scrolls the table sideways. */}
          <table class="t" style={NO_WRAP}>
            <thead>
              <tr>
                <th>Name</th>
                <th>Role</th>
                <th>Open Tasks</th>
                <th>Contact</th>
                <th>
                  <span class="sr">Actions</span>
                </th>
              </tr>
            </thead>
            <tbody>
              {memberList(s).map((m) => (
                <MemberRow
                  key={m.userId}
                  m={m}
                  openTasks={counts.get(m.userId) ?? 0}
                  now={now}
                  onHandOver={() => setHandingOver(m)}
                />
              ))}
            </tbody>
          </table>
        </div>
      </div>
      {lead && (
        <OpenInvitations
          eventId={st.eid}
          eventTitle={s.meta.title ?? ''}
          list={invitations.list}
          reload={invitations.reload}
        />
      )}
      {inviting && <InviteDialog onClose={closeInvite} />}
      {handingOver && (
        <Modal title={`Hand Over ${handingOver.name}'s Work`} onClose={() => setHandingOver(null)}>
          <HandOverForm from={handingOver} onDone={() => setHandingOver(null)} />
        </Modal>
      )}
      {awayOpen && (
        <Modal title="Away Dates" onClose={() => setAwayOpen(false)}>
          <AwayDatesForm onDone={() => setAwayOpen(false)} />
        </Modal>
      )}
    </div>
  );
}

const TITLE_EXAMPLES = '(e.g. "Bride\'s sister", "Caterer")';

function MemberRow(props: { m: MemberRecord; openTasks: number; now: number; onHandOver: () => void }) {
  const { st, me, m: mine, lead } = useEvent();
  const { m, openTasks } = props;
  const own = m.userId === me;
  const online = st.online.includes(m.userId);
  const setTitle = () => {
    const answer = askText(`Title for ${m.name} ${TITLE_EXAMPLES}`, m.title ?? '');
    if (answer !== null) void st.patch('member', m.userId, { title: answer });
  };
  const remove = () => {
    if (confirm(`Remove ${m.name} from this event?`)) void st.del('member', m.userId);
  };
  return (
    <tr>
      <td>
        <span class={online ? 'dot on' : 'dot'} role="img" aria-label={online ? 'online' : 'offline'} /> <b>{m.name}</b>
        {m.title && <div class="small muted">{m.title}</div>}
        {isAwayNow(m, props.now) && (
          <div>
            <span class="chip warn">
              Away {typeof m.away!.from === 'number' ? formatDate(m.away!.from) : ''}–{formatDate(m.away!.to)}
            </span>
          </div>
        )}
      </td>
      <td>
        {lead && !own ? (
          <select
            class="in"
            style={{ width: 'auto' }}
            aria-label={`Role of ${m.name}`}
            value={m.role}
            onChange={(e) => void st.patch('member', m.userId, { role: e.currentTarget.value as RoleId })}
          >
            {roleChoices(mine?.role, m.role).map((r) => (
              <option key={r} value={r}>
                {ROLE_LABELS[r]}
              </option>
            ))}
          </select>
        ) : (
          (m.role && ROLE_LABELS[m.role]) || m.role
        )}
      </td>
      <td>
        <a href={eventHref(`tasks?f=open&who=${encodeURIComponent(m.userId)}`)}>{openTasks}</a>
      </td>
      <td class="small">
        {m.email}
        {m.phone && (
          <div>
            <a href={telHref(m.phone)}>{m.phone}</a>
          </div>
        )}
      </td>
      <td>
        <div class="row" style={{ flexWrap: 'nowrap' }}>
          {!own && (
            <a class="btn sm" href={eventHref(`chat/${encodeURIComponent(directRoomId(me, m.userId))}`)}>
              Message
            </a>
          )}
          {lead && openTasks > 0 && (
            <button type="button" class="btn sm" onClick={props.onHandOver}>
              Hand Over
            </button>
          )}
          {lead && !own && (
            <button type="button" class="btn sm" onClick={setTitle}>
              Title
            </button>
          )}
          {lead && !own && (
            <button type="button" class="btn sm danger" onClick={remove}>
              Remove
            </button>
          )}
        </div>
      </td>
    </tr>
  );
}
