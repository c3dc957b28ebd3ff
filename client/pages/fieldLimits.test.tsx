// @vitest-environment happy-dom
// Each text field stops input at the limit the service sets for its text, so a
// longer paste is cut there instead of being refused and lost. The numbers are
// the service's own, written out here rather than read from the client's table.
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/preact';
import { makeState } from '../testing/state';
import { openTestEvent } from '../testing/store';
import { AccountPage } from './account/AccountPage';
import { NewEventPage } from './account/NewEventPage';
import { SignInPage } from './account/SignInPage';
import { Conversation } from './comms/conversation';
import { GuestForm } from './people/guests/GuestForm';
import { InviteDialog } from './people/invitations/InviteDialog';
import { ReplyCard } from './people/rsvp/ReplyCard';
import { BlurField } from './tasks/drawer/BlurField';

beforeEach(() => {
  // Pages that load something on opening wait for ever: only their fields matter here.
  vi.stubGlobal(
    'fetch',
    vi.fn(() => new Promise(() => undefined)),
  );
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const noop = () => undefined;
const inEvent = () => openTestEvent(makeState({ member: [{ userId: 'me', name: 'Me', role: 'admin' }] }), 'me');
const me = { id: 'me', email: 'me@example.com', name: 'Me', phone: '' };
const guest = { name: 'Ada', rsvp: 'accepted' as const, adults: 1, children: 0, meal: '', dietary: '' };

const guestForm = () => (inEvent(), render(<GuestForm guest={{}} onClose={noop} />));
const replyCard = () => render(<ReplyCard eventId="ev1" token="t" guest={guest} onSent={async () => undefined} />);
const descriptionField = () =>
  render(
    <label>
      Description
      <BlurField multiline value="" onCommit={noop} />
    </label>,
  );

test.each([
  { what: 'the sign-in e-mail', limit: 254, label: 'E-mail', show: () => render(<SignInPage onIn={noop} />) },
  { what: "an account's name", limit: 100, label: 'Name', show: () => render(<AccountPage me={me} setMe={noop} />) },
  { what: "an account's mobile", limit: 40, label: 'Mobile', show: () => render(<AccountPage me={me} setMe={noop} />) },
  { what: "a new event's name", limit: 200, label: 'Event name', show: () => render(<NewEventPage />) },
  { what: "a guest's meal answer", limit: 500, label: 'Meal preference', show: replyCard },
  { what: "a guest's dietary answer", limit: 500, label: 'Allergies / dietary needs', show: replyCard },
  { what: "a guest's meal on the guest form", limit: 500, label: 'Meal', show: guestForm },
  { what: "a guest's dietary needs on the guest form", limit: 500, label: 'Dietary Needs', show: guestForm },
  {
    what: "an invitation's label",
    limit: 100,
    label: 'Label (who it is for)',
    show: () => (inEvent(), render(<InviteDialog onClose={noop} />)),
  },
  { what: "a guest's notes", limit: 10_000, label: 'Notes', show: guestForm },
  {
    what: 'a chat message',
    limit: 10_000,
    label: 'Message',
    show: () => (inEvent(), render(<Conversation room="event" />)),
  },
  { what: "a task's description", limit: 10_000, label: 'Description', show: descriptionField },
])('$what stops at $limit characters', ({ show, label, limit }) => {
  show();
  expect((screen.getByLabelText(label) as HTMLInputElement | HTMLTextAreaElement).maxLength).toBe(limit);
});

// A party's range is the same on the reply page and on the team's guest form.
test.each([
  { what: "a guest's adults on the reply page", max: '50', label: 'Adults', show: replyCard },
  { what: "a guest's children on the reply page", max: '50', label: 'Children', show: replyCard },
  { what: "a guest's adults on the guest form", max: '50', label: 'Adults', show: guestForm },
  { what: "a guest's children on the guest form", max: '50', label: 'Children', show: guestForm },
])('$what range from 0 to $max', ({ show, label, max }) => {
  show();
  const input = screen.getByLabelText(label) as HTMLInputElement;
  expect([input.min, input.max]).toEqual(['0', max]);
});
