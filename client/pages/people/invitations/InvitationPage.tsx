// The join page: what the invitation is for, then joining the event with it.
import { useEffect, useState } from 'preact/hooks';
import { formatDateTime } from '../../../model';
import { failureText, joinEvent, previewInvitation } from './invitesApi';
import type { InvitationPreview } from './invitesApi';

type Shown = { loading: true } | { preview: InvitationPreview } | { error: string };

/** The route carries the code as the address had it: decoded once here, encoded again in the request. */
function codeOf(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

export function InvitationPage(props: { code: string }) {
  const code = codeOf(props.code);
  const [shown, setShown] = useState<Shown>({ loading: true });
  const [joining, setJoining] = useState(false);

  useEffect(() => {
    let current = true;
    setShown({ loading: true });
    previewInvitation(code).then(
      (preview) => current && setShown({ preview }),
      (error) => current && setShown({ error: failureText(error) }),
    );
    return () => {
      current = false;
    };
  }, [code]);

  const join = () => {
    setJoining(true);
    joinEvent(code).then(
      ({ id }) => {
        location.hash = `#/e/${encodeURIComponent(id)}/myday`;
      },
      (error) => {
        setJoining(false);
        setShown({ error: failureText(error) });
      },
    );
  };

  if ('loading' in shown) return <div class="center muted">Loading…</div>;
  return (
    <main class="center">
      <div class="card col" style={{ maxWidth: '460px', width: '100%' }}>
        {'preview' in shown ? (
          <>
            <h1>Join {shown.preview.title}</h1>
            <p class="muted">
              {formatDateTime(shown.preview.start)} · You will join as <b>{shown.preview.role}</b>
              {shown.preview.label ? ` (${shown.preview.label})` : ''}.
            </p>
            <button type="button" class="btn pri" disabled={joining} onClick={join}>
              Join Event
            </button>
          </>
        ) : (
          <>
            <h1>Invitation Not Valid</h1>
            <p class="muted">{shown.error}</p>
            <a class="btn" href="#/">
              My Events
            </a>
          </>
        )}
      </div>
    </main>
  );
}
