// The organisers' message on every guest's reply page. It is filled once and
// saved on leaving the field only when its text differs from what it was
// filled with (or last saved): tabbing through never overwrites another
// lead's newer message.
import { useRef, useState } from 'preact/hooks';
import { TEXT_LIMITS } from '../../../service';

export function GuestPageMessage(props: { stored: string | undefined; save: (guestInfo: string) => void }) {
  const [filled] = useState(() => props.stored ?? '');
  const last = useRef(filled);
  return (
    <div class="card col">
      <h2 style={{ margin: 0 }}>Guest Page</h2>
      <p class="muted small" style={{ margin: 0 }}>
        Every guest gets a private link (and QR code) to reply, see the guest schedule and announcements, and to show at
        the door for check-in. No account needed.
      </p>
      <label class="f">
        Message shown to guests
        <textarea
          class="in"
          rows={3}
          placeholder="Dress code, parking, gift registry…"
          defaultValue={filled}
          maxLength={TEXT_LIMITS.recordText}
          onBlur={(e) => {
            const text = (e.currentTarget as HTMLTextAreaElement).value;
            if (text === last.current) return;
            last.current = text;
            props.save(text);
          }}
        />
      </label>
    </div>
  );
}
