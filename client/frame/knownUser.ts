// The signed-in account, remembered on this device so that a reload while the
// service is unreachable still opens the saved copy of an event. Only used
// while a session token is stored; a 401 clears the token and so ends it.
import type { UserAccount } from '../service';

const KEY = 'qv.me';

export function rememberUser(user: UserAccount): void {
  localStorage.setItem(KEY, JSON.stringify(user));
}

export function rememberedUser(): UserAccount | null {
  try {
    const user = JSON.parse(localStorage.getItem(KEY) ?? 'null');
    return user && typeof user.id === 'string' ? user : null;
  } catch {
    return null;
  }
}

export function forgetUser(): void {
  localStorage.removeItem(KEY);
}
