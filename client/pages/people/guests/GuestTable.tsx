// The guest table. A list of thousands draws its first rows and more as the
// reader scrolls; a row draws again only when its guest changes.
import { EmptyState, memo, NO_WRAP, useGrowingList } from '../../../frame';
import { timeFormatter, type GuestRecord } from '../../../model';
import { partySize, rsvpChipClass, rsvpLabel } from './guestList';

/** Rows drawn at first (enough to fill a window) and added each time the end of the list comes near the view. */
const ROWS_STEP = 20;

/** Made once by the page, so that rows drawn again only for their own guest. */
export interface GuestRowActions {
  checkIn: (g: GuestRecord) => void;
  invite: (g: GuestRecord) => void;
  edit: (g: GuestRecord) => void;
}

interface RowProps {
  lead: boolean;
  actions: GuestRowActions;
}

export function GuestTable(props: RowProps & { guests: readonly GuestRecord[] }) {
  const { shown, more } = useGrowingList(props.guests, ROWS_STEP);
  return (
    <div class="card">
      {/* Positioned, so the hidden heading of the actions column stays inside the scrolling area. */}
      <div class="scroll-x" tabIndex={0} role="region" aria-label="Guest list" style={{ position: 'relative' }}>
        <table class="t">
          <thead>
            <tr style={NO_WRAP}>
              <th>Guest</th>
              <th>RSVP</th>
              <th>Party</th>
              <th>Meal / Dietary</th>
              <th>Table</th>
              <th>Check-In</th>
              <th>
                <span class="sr">Actions</span>
              </th>
            </tr>
          </thead>
          <tbody>
            {shown.map((g) => (
              <GuestRow key={g.id} g={g} lead={props.lead} actions={props.actions} />
            ))}
          </tbody>
        </table>
      </div>
      {props.guests.length === 0 && <EmptyState>No guests yet.</EmptyState>}
      {more}
    </div>
  );
}

const GuestRow = memo(function GuestRow(props: RowProps & { g: GuestRecord }) {
  const { g, actions } = props;
  return (
    <tr data-guest={g.id}>
      <td style={{ minWidth: '140px' }}>
        <b>{g.name}</b>
        {g.household && <div class="small muted">{g.household}</div>}
      </td>
      <td style={NO_WRAP}>
        <span class={rsvpChipClass(g.rsvp)}>{rsvpLabel(g.rsvp)}</span>
      </td>
      <td style={NO_WRAP}>
        {partySize(g)}
        {(g.children ?? 0) > 0 && <span class="small muted"> ({g.children} child)</span>}
      </td>
      <td class="small" style={{ minWidth: '120px' }}>
        {g.meal}
        {g.dietary && (
          <div>
            <span class="chip warn">{g.dietary}</span>
          </div>
        )}
      </td>
      <td>{g.table}</td>
      <td style={NO_WRAP}>
        {typeof g.checkedIn === 'number' ? (
          <span class="chip ok">✓ {checkInTime(g.checkedIn)}</span>
        ) : (
          <button type="button" class="btn sm" onClick={() => actions.checkIn(g)}>
            Check In
          </button>
        )}
      </td>
      <td style={NO_WRAP}>
        {props.lead && (
          <div class="row" style={{ flexWrap: 'nowrap' }}>
            <button type="button" class="btn sm" onClick={() => actions.invite(g)}>
              Invite Link
            </button>
            <button type="button" class="btn sm" onClick={() => actions.edit(g)}>
              Edit
            </button>
          </div>
        )}
      </td>
    </tr>
  );
});

const checkInTime = timeFormatter();
