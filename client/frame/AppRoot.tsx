// The root view: loads the signed-in user once, then picks the page from the hash.
import { useEffect, useState } from 'preact/hooks';
import { apiRequest, closeEventStore, getSessionToken, isUnreachable, onSessionEnd, setDownloadKey } from '../service';
import type { UserAccount } from '../service';
import { EventShell } from './EventShell';
import { rememberedUser, rememberUser } from './knownUser';
import { allPages, allRootRoutes, loadEveryArea } from './pages';
import { useHashRoute } from './nav';
import { parseRoute } from './route';
import { ToastHost } from './ToastHost';
import { useQueuedOpsSender } from './useQueuedOpsSender';

export function AppRoot() {
  const hash = useHashRoute();
  const route = parseRoute(hash);
  const [me, setMeState] = useState<UserAccount | null>(null);
  const setMe = (user: UserAccount) => {
    rememberUser(user);
    setMeState(user);
  };
  const [ready, setReady] = useState(() => !getSessionToken());

  useEffect(() => {
    if (ready) return;
    apiRequest<UserAccount & { downloadKey?: string }>('/api/me')
      .then(
        ({ downloadKey, ...user }) => {
          setDownloadKey(downloadKey);
          setMe(user);
        },
        (error) => {
          if (isUnreachable(error) && getSessionToken()) setMeState(rememberedUser());
        },
      )
      .finally(() => setReady(true));
  }, []);

  // The service refused the session on some request: sign in again. An
  // invitation link keeps its address, so its join page follows the sign-in.
  useEffect(
    () =>
      onSessionEnd(() => {
        if (parseRoute(location.hash).first === 'join') setMeState(null);
        else location.hash = '#/signin';
      }),
    [],
  );

  useQueuedOpsSender(me?.id);

  // Once the first page is drawn and its requests are out, the other page areas load, so
  // that opening one later (offline too) waits for nothing.
  useEffect(() => {
    if (ready) requestAnimationFrame(() => setTimeout(() => void loadEveryArea()));
  }, [ready]);

  // Leaving the event pages closes the event's socket ("#/e/" alone shows the home).
  const inEvent = route.first === 'e' && !!route.eventId;
  useEffect(() => {
    if (!inEvent) closeEventStore();
  }, [inEvent, route.first]);

  const onIn = (user: UserAccount) => {
    setMe(user);
    if (location.hash.includes('signin')) location.hash = '#/';
  };

  const {
    rsvp: RsvpPage,
    join: InvitationPage,
    signIn: SignInPage,
    home: HomePage,
    newEvent: NewEventPage,
    account: AccountPage,
  } = allRootRoutes();
  if (route.first === 'rsvp' && RsvpPage) {
    return withToasts(<RsvpPage eventId={route.segments[1] ?? ''} token={route.segments[2] ?? ''} />);
  }
  if (!ready) return <div class="center muted">Loading…</div>;
  if (!me || route.first === 'signin') return withToasts(<SignInPage onIn={onIn} />);
  if (route.first === 'join' && InvitationPage) return withToasts(<InvitationPage code={route.segments[1] ?? ''} />);
  if (inEvent) {
    return withToasts(
      <EventShell
        eventId={route.eventId}
        user={me}
        page={route.page}
        arg={route.arg}
        anchor={route.anchor || undefined}
        query={route.query}
        pages={allPages()}
      />,
    );
  }
  if (route.first === 'new') return withToasts(<NewEventPage />);
  if (route.first === 'account') return withToasts(<AccountPage me={me} setMe={setMe} />);
  return withToasts(<HomePage me={me} />);
}

function withToasts(page: preact.JSX.Element) {
  return (
    <>
      {page}
      <ToastHost />
    </>
  );
}
