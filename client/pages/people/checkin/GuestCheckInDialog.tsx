// Door check-in: the camera reads guests' codes, or a guest is found by name.
import { useEffect, useRef, useState } from 'preact/hooks';
import { guestSummary, liveItems, type GuestRecord } from '../../../model';
import { Modal, useEvent } from '../../../frame';
import { startCameraScan, type CameraState } from './cameraScan';
import type { CardTone } from './checkIn';
import { useCheckIns } from './useCheckIns';

const MAX_ROWS = 8;
const CARD_BORDER: Record<CardTone, string> = { ok: 'var(--ok)', waiting: 'var(--info)', warn: 'var(--warn)' };

export function GuestCheckInDialog(props: { onClose: () => void }) {
  const { s, st } = useEvent();
  const [search, setSearch] = useState('');
  const [camera, setCamera] = useState<CameraState>('off');
  const video = useRef<HTMLVideoElement>(null);
  const { card, checkIn, onScannedText } = useCheckIns(st);
  const scanned = useRef(onScannedText);
  scanned.current = onScannedText;

  useEffect(
    () =>
      startCameraScan({
        video: () => video.current,
        setState: setCamera,
        onText: (text) => scanned.current(text),
      }),
    [],
  );

  const counts = guestSummary(s);
  const matches = search.length > 1 ? matchingGuests(liveItems(s.guest), search) : [];
  return (
    <Modal title="Guest Check-In" onClose={props.onClose}>
      <video
        ref={video}
        muted
        playsInline
        aria-label="Camera"
        style={{ width: '100%', borderRadius: '12px', background: '#000', display: camera === 'on' ? 'block' : 'none' }}
      />
      {camera === 'none' && <p class="muted">Camera scanning is not available here. Search by name instead.</p>}
      {card && (
        <div
          class="card"
          role="status"
          style={{
            borderColor: CARD_BORDER[card.tone],
            padding: '12px',
            fontSize: '18px',
            fontWeight: 700,
            marginTop: '12px',
          }}
        >
          {card.text}
        </div>
      )}
      <input
        class="in"
        style={{ marginTop: '12px' }}
        placeholder="Search guest name"
        aria-label="Search guest"
        value={search}
        onInput={(e) => setSearch((e.currentTarget as HTMLInputElement).value)}
      />
      {matches.map((guest) => (
        <div key={guest.id} class="row" style={{ marginTop: '8px' }}>
          <span class="grow">
            <b>{guest.name}</b> <span class="small muted">{guest.rsvp}</span>
          </span>
          {guest.checkedIn ? (
            <span class="chip ok">In</span>
          ) : (
            <button type="button" class="btn pri sm" onClick={() => void checkIn(guest.id)}>
              Check In
            </button>
          )}
        </div>
      ))}
      <p class="small muted" style={{ marginTop: '12px' }}>
        {counts.checkedIn} of {counts.accepted} accepted guests checked in.
      </p>
    </Modal>
  );
}

/** The first live guests whose names hold the text, in any case. */
function matchingGuests(guests: GuestRecord[], text: string): GuestRecord[] {
  const wanted = text.toLowerCase();
  return guests.filter((guest) => (guest.name ?? '').toLowerCase().includes(wanted)).slice(0, MAX_ROWS);
}
