// The event's guest list: reply counts, dietary needs, the searchable table
// with check-in by hand, and for leads the guest form, CSV import and export,
// each guest's private link and the message on the guests' own page.
import { useRef, useState } from 'preact/hooks';
import { downloadFile, goTo, toCsv, useEventRecords, type PageProps } from '../../../frame';
import { guestSummary, type GuestRecord } from '../../../model';
import { toast, type EventStoreView } from '../../../service';
import { GuestCheckInDialog } from '../checkin/GuestCheckInDialog';
import { GuestForm } from './GuestForm';
import { GuestInviteDialog } from './GuestInviteDialog';
import { GuestPageMessage } from './GuestPageMessage';
import { GuestTable, type GuestRowActions } from './GuestTable';
import { guestCsvRows, newGuest, shownGuests } from './guestList';
import { importGuestsCsv } from './importGuests';

export function GuestsPage(props: PageProps) {
  const { s, st, lead } = useEventRecords();
  const [editing, setEditing] = useState<Partial<GuestRecord> | null>(null);
  const [search, setSearch] = useState('');
  const [checkingIn, setCheckingIn] = useState(() => !!props.query.get('checkin'));
  const [invitingId, setInvitingId] = useState<string | null>(null);
  const picker = useRef<HTMLInputElement>(null);
  const [actions] = useState<GuestRowActions>(() => ({
    checkIn: (g) => void checkInByHand(st, g),
    invite: (g) => setInvitingId(g.id),
    edit: (g) => setEditing({ ...g }),
  }));
  const counts = guestSummary(s);
  const guests = shownGuests(s, search);
  const inviting = invitingId ? s.guest[invitingId] : undefined;

  const closeCheckIn = () => {
    setCheckingIn(false);
    if (props.query.get('checkin')) goTo('guests');
  };
  const exportCsv = () => downloadFile('guests.csv', toCsv(guestCsvRows(st.eid, guests)), 'text/csv');
  const onFile = (e: Event) => {
    const input = e.currentTarget as HTMLInputElement;
    const file = input.files?.[0];
    input.value = '';
    if (file) void importGuestsCsv(file, st);
  };

  return (
    <div class="col">
      <div class="top row" style={{ flexWrap: 'wrap' }}>
        <h1 class="grow">Guests</h1>
        <button type="button" class="btn" onClick={() => setCheckingIn(true)}>
          📷 Check-In
        </button>
        {lead && (
          <>
            <button type="button" class="btn pri" onClick={() => setEditing(newGuest())}>
              + Guest
            </button>
            <button type="button" class="btn" onClick={() => picker.current?.click()}>
              Import CSV
            </button>
            <input ref={picker} type="file" accept=".csv" hidden aria-label="CSV file" onChange={onFile} />
            <button type="button" class="btn" onClick={exportCsv}>
              Export
            </button>
          </>
        )}
      </div>
      <div class="grid g4" style={{ gridTemplateColumns: 'repeat(4, minmax(0, 1fr))' }}>
        <Tile label="Invited" value={counts.invited} />
        <Tile label="Accepted" value={counts.accepted} />
        <Tile label="People Coming" value={counts.heads} />
        <Tile label="Children" value={counts.children} />
        <Tile label="Declined" value={counts.declined} />
        <Tile label="Maybe" value={counts.maybe} />
        <Tile label="No Reply" value={counts.waiting} />
        <Tile label="Checked In" value={counts.checkedIn} />
      </div>
      {counts.dietary.length > 0 && (
        <div class="card">
          <h2 style={{ marginTop: 0 }}>
            Dietary Needs <span class="small muted">for the caterer</span>
          </h2>
          <div>{counts.dietary.join(' · ')}</div>
        </div>
      )}
      <input
        class="in"
        type="search"
        placeholder="Search guests, households, tables"
        aria-label="Search guests"
        value={search}
        onInput={(e) => setSearch((e.currentTarget as HTMLInputElement).value)}
      />
      <GuestTable guests={guests} lead={lead} actions={actions} />
      {lead && (
        <GuestPageMessage
          stored={s.meta.guestInfo}
          save={(guestInfo) => void st.patch('meta', 'main', { guestInfo })}
        />
      )}
      {editing && <GuestForm guest={editing} onClose={() => setEditing(null)} />}
      {inviting && (
        <GuestInviteDialog eventId={st.eid} title={s.meta.title} guest={inviting} onClose={() => setInvitingId(null)} />
      )}
      {checkingIn && <GuestCheckInDialog onClose={closeCheckIn} />}
    </div>
  );
}

/** A check-in sent while offline is only queued: it is reported as done once the service confirms it. */
async function checkInByHand(st: EventStoreView, g: GuestRecord) {
  const result = await st.act('checkin', g.id);
  if (result.queued) toast(`${g.name} will be checked in when the connection returns.`, 'info');
  const answer = result.queued ? await result.confirmed : result;
  if (answer?.ok) toast(`${g.name} checked in.`, 'ok');
}

function Tile(props: { label: string; value: number }) {
  return (
    <div class="stat">
      <b>{props.value}</b>
      <span>{props.label}</span>
    </div>
  );
}
