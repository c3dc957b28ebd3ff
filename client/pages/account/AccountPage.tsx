// My account: name and mobile, signing out here or everywhere, deleting the account.
import { useState } from 'preact/hooks';
import { apiRequest, inDesktopShell, setSessionToken, TEXT_LIMITS } from '../../service';
import { UpdatesPanel } from '../../desktop';
import { forgetUser, MakerButton } from '../../frame';
import { deviceTimeZone } from './types';
import { PageHead } from './PageHead';
import type { UserAccount } from '../../service';

export const DELETE_PROMPT =
  'Type DELETE to delete your account. Events you run stay for the other administrators; your name is removed.';

async function signOut(everywhere: boolean) {
  await apiRequest('/api/auth/signout', { body: everywhere ? { everywhere: true } : {} }).catch(() => undefined);
  setSessionToken('');
  forgetUser();
  if (!everywhere) location.hash = '#/';
  location.reload();
}

export function AccountPage(props: { me: UserAccount; setMe: (user: UserAccount) => void }) {
  const [name, setName] = useState(props.me.name ?? '');
  const [phone, setPhone] = useState(props.me.phone ?? '');
  const tz = deviceTimeZone();

  const save = () =>
    apiRequest<UserAccount>('/api/me', { method: 'PATCH', body: { name, phone, tz } }).then(
      props.setMe,
      () => undefined,
    );

  const deleteAccount = async () => {
    if (prompt(DELETE_PROMPT) !== 'DELETE') return;
    try {
      await apiRequest('/api/me', { method: 'DELETE' });
    } catch {
      return;
    }
    setSessionToken('');
    forgetUser();
    location.reload();
  };

  return (
    <div class="page" style={{ maxWidth: '640px' }}>
      <PageHead title="My Account" />
      <div class="card col">
        <label class="f">
          Name
          <input
            class="in"
            autocomplete="name"
            maxLength={TEXT_LIMITS.personName}
            value={name}
            onInput={(e) => setName(e.currentTarget.value)}
          />
        </label>
        <label class="f">
          Mobile
          <input
            class="in"
            type="tel"
            autocomplete="tel"
            maxLength={TEXT_LIMITS.accountPhone}
            value={phone}
            onInput={(e) => setPhone(e.currentTarget.value)}
          />
        </label>
        <p class="small muted">{`E-mail: ${props.me.email} · Time zone: ${tz}`}</p>
        <div class="row">
          <button type="button" class="btn pri" onClick={() => void save()}>
            Save
          </button>
          <button type="button" class="btn ghost" onClick={() => void signOut(false)}>
            Sign Out
          </button>
          <button type="button" class="btn ghost" onClick={() => void signOut(true)}>
            Sign Out Everywhere
          </button>
        </div>
        <hr class="hr" />
        <div>
          <button type="button" class="btn danger" onClick={() => void deleteAccount()}>
            Delete My Account
          </button>
        </div>
      </div>
      {inDesktopShell && <UpdatesPanel />}
      <div class="foot">
        <MakerButton />
      </div>
    </div>
  );
}
