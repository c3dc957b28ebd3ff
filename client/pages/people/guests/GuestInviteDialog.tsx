// One guest's private reply link: its QR code, the link to copy, and mail and text links.
import { Modal } from '../../../frame';
import type { GuestRecord } from '../../../model';
import { toast } from '../../../service';
import { QrImage } from '../QrImage';
import { guestLink } from './guestList';
import { invitationMailHref, invitationSmsHref } from './links';

export function GuestInviteDialog(props: { eventId: string; title: string; guest: GuestRecord; onClose: () => void }) {
  const { guest } = props;
  const link = guestLink(props.eventId, guest);
  const copy = () =>
    navigator.clipboard.writeText(link).then(
      () => toast('Copied.', 'ok'),
      () => toast('The link could not be copied; select it and copy it by hand.', 'bad'),
    );
  return (
    <Modal title={`Invitation For ${guest.name}`} onClose={props.onClose}>
      <div class="col" style={{ alignItems: 'center', textAlign: 'center' }}>
        {link ? (
          <>
            <QrImage text={link} size={220} />
            <input
              class="in"
              readOnly
              aria-label="Guest link"
              value={link}
              onFocus={(e) => (e.currentTarget as HTMLInputElement).select()}
            />
            <div class="row" style={{ justifyContent: 'center', flexWrap: 'wrap' }}>
              <button type="button" class="btn" onClick={copy}>
                Copy
              </button>
              {guest.email && (
                <a class="btn" href={invitationMailHref(guest.email, props.title, link)}>
                  E-mail
                </a>
              )}
              {guest.phone && (
                <a class="btn" href={invitationSmsHref(guest.phone, props.title, link)}>
                  Text
                </a>
              )}
            </div>
          </>
        ) : (
          <p class="muted">The link is ready once the service has saved this guest.</p>
        )}
      </div>
    </Modal>
  );
}
