// Door check-in: the guest list opens it. Its camera scan and name search come with the door check-in work.
import { Modal } from '../../../frame';

export function GuestCheckInDialog(props: { onClose: () => void }) {
  return (
    <Modal title="Check-In" onClose={props.onClose}>
      <p class="muted">Door check-in by camera comes soon; use the list's Check In buttons meanwhile.</p>
    </Modal>
  );
}
