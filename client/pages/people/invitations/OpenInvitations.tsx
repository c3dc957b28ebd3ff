// The "Open Invitations" card of the people page: each code as a link and a QR code to copy, share or revoke.
import { EmptyState } from '../../../frame';
import { formatDate, ROLE_LABELS } from '../../../model';
import { toast } from '../../../service';
import { publicLink } from '../publicLink';
import { QrImage } from '../QrImage';
import { failureText, revokeInvitation } from './invitesApi';
import type { Invitation } from './invitesApi';

export function joinLink(code: string): string {
  return publicLink(`join/${encodeURIComponent(code)}`);
}

export function OpenInvitations(props: {
  eventId: string;
  eventTitle: string;
  list: Invitation[];
  reload: () => void;
}) {
  return (
    <div class="card">
      <h2>Open Invitations</h2>
      {props.list.length === 0 ? (
        <EmptyState>No open invitations.</EmptyState>
      ) : (
        <div class="grid g3">
          {props.list.map((invite) => (
            <InvitationBox key={invite.code} invite={invite} {...props} />
          ))}
        </div>
      )}
    </div>
  );
}

function InvitationBox(props: { invite: Invitation; eventId: string; eventTitle: string; reload: () => void }) {
  const { invite, eventTitle } = props;
  const link = joinLink(invite.code);
  const roleLabel = ROLE_LABELS[invite.role] ?? invite.role;
  // Without a clipboard (or without leave to write to it) the copy fails like a refused write.
  const copy = () =>
    Promise.resolve()
      .then(() => navigator.clipboard.writeText(link))
      .then(
        () => toast('Link copied.', 'ok'),
        () => toast('The link could not be copied.', 'bad'),
      );
  const share = () =>
    navigator.share({ title: eventTitle, text: `Join "${eventTitle}" on Quorvel`, url: link }).catch(() => undefined);
  const revoke = () =>
    revokeInvitation(props.eventId, invite.code).then(props.reload, (error) => toast(failureText(error), 'bad'));
  return (
    <div class="col invite">
      <div class="row">
        <b class="grow">{invite.label || roleLabel}</b>
        <span class="chip">{roleLabel}</span>
      </div>
      <div>
        <QrImage text={link} size={140} />
      </div>
      <div class="small muted">
        Used {invite.uses}/{invite.maxUses} · expires {formatDate(invite.exp)}
      </div>
      <div class="row">
        <button type="button" class="btn sm" onClick={copy}>
          Copy Link
        </button>
        {typeof navigator.share === 'function' && (
          <button type="button" class="btn sm" onClick={share}>
            Share
          </button>
        )}
        <button type="button" class="btn sm danger" onClick={revoke}>
          Revoke
        </button>
      </div>
    </div>
  );
}
