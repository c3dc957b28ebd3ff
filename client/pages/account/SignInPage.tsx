// Sign-in and first use: e-mail, then the mailed six-digit code.
import { Fragment } from 'preact';
import { useState } from 'preact/hooks';
import { apiRequest, setDownloadKey, setSessionToken, TEXT_LIMITS } from '../../service';
import { ValuesStrip } from '../../frame';
import type { UserAccount } from '../../service';

interface CodeAnswer {
  mailed?: boolean;
  devCode?: string;
  fixed?: boolean;
}

export const NOT_SWITCHED_ON = 'Sign-in e-mails are not switched on yet, so no code was sent. Please try again soon.';

/** Keeps the digits of a typed or pasted code, at most six. */
export const codeDigits = (text: string) => text.replace(/\D/g, '').slice(0, 6);

const focusOnMount = (el: HTMLInputElement | null) => el?.focus();

export function SignInPage(props: { onIn: (user: UserAccount) => void }) {
  const [email, setEmail] = useState('');
  const [code, setCode] = useState('');
  const [name, setName] = useState('');
  const [step, setStep] = useState<1 | 2>(1);
  const [error, setError] = useState('');
  const [testCode, setTestCode] = useState('');
  const [busy, setBusy] = useState(false);
  const codeReady = code.length === 6;

  async function sendCode(email: string) {
    setBusy(true);
    setError('');
    try {
      const answer = await apiRequest<CodeAnswer>('/api/auth/code', { body: { email } });
      if (answer?.mailed === false && !answer.devCode && !answer.fixed) {
        setError(NOT_SWITCHED_ON);
      } else {
        setTestCode(answer?.devCode ?? '');
        setStep(2);
      }
    } catch (e) {
      setError((e as Error).message);
    } finally {
      setBusy(false);
    }
  }

  async function verify() {
    setBusy(true);
    setError('');
    try {
      const answer = await apiRequest<{ token: string; downloadKey?: string; user: UserAccount }>('/api/auth/verify', {
        body: { email, code, name },
      });
      setSessionToken(answer.token);
      setDownloadKey(answer.downloadKey);
      props.onIn(answer.user);
    } catch (e) {
      setError((e as Error).message);
    } finally {
      setBusy(false);
    }
  }

  return (
    <div class="center">
      <div class="hero">
        <div class="col">
          <div class="row">
            <img src="/quorvel-mark.svg" alt="" width={64} height={64} />
            <span style={{ fontSize: '26px', fontWeight: 700 }}>Quorvel</span>
            <span class="by">by Halvenor</span>
          </div>
          <h1>Everyone Knows What Needs To Happen, Who Owns It, When — And Whether The Event Is Ready.</h1>
          <p>
            Weddings, birthdays, office parties, conferences and family functions: tasks, checklists, people, schedule,
            chat, announcements, guests, vendors and budget in one place — with a live Readiness score and an Event Day
            command center.
          </p>
          <ValuesStrip />
        </div>
        <div class="card col">
          <h2>{step === 1 ? 'Sign In Or Create An Account' : 'Enter Your Code'}</h2>
          {/* Keyed apart, so the code field is made anew, never the e-mail field
              reused: removing its maxLength would leave a length of 0. */}
          {step === 1 ? (
            <Fragment key="email">
              <label class="f">
                E-mail
                <input
                  ref={focusOnMount}
                  class="in"
                  type="email"
                  autocomplete="email"
                  maxLength={TEXT_LIMITS.email}
                  value={email}
                  onInput={(e) => setEmail(e.currentTarget.value)}
                  onKeyDown={(e) =>
                    e.key === 'Enter' && e.currentTarget.value && !busy && void sendCode(e.currentTarget.value)
                  }
                />
              </label>
              <button type="button" class="btn pri" disabled={!email || busy} onClick={() => void sendCode(email)}>
                Send Me A Code
              </button>
              <p class="small muted">No password to remember. We e-mail a 6-digit code.</p>
            </Fragment>
          ) : (
            <Fragment key="code">
              <p class="small muted">
                We sent a code to <b>{email}</b>.
              </p>
              {testCode && (
                <p class="small gold">
                  Test server: your code is <b>{testCode}</b>
                </p>
              )}
              <label class="f">
                6-digit code
                <input
                  ref={focusOnMount}
                  class="in"
                  inputMode="numeric"
                  autocomplete="one-time-code"
                  value={code}
                  onInput={(e) => {
                    const digits = codeDigits(e.currentTarget.value);
                    e.currentTarget.value = digits;
                    setCode(digits);
                  }}
                  onKeyDown={(e) => e.key === 'Enter' && codeReady && !busy && void verify()}
                />
              </label>
              <label class="f">
                Your name (first time only)
                <input
                  class="in"
                  autocomplete="name"
                  maxLength={TEXT_LIMITS.personName}
                  value={name}
                  onInput={(e) => setName(e.currentTarget.value)}
                />
              </label>
              <button type="button" class="btn pri" disabled={!codeReady || busy} onClick={() => void verify()}>
                Sign In
              </button>
              <button type="button" class="btn ghost" onClick={() => setStep(1)}>
                Use another e-mail
              </button>
            </Fragment>
          )}
          {error && (
            <p class="err" role="alert" style={{ color: 'var(--bad)' }}>
              {error}
            </p>
          )}
        </div>
      </div>
    </div>
  );
}
