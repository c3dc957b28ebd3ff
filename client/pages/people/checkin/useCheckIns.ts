// Sending check-ins from the door and keeping the card on the latest answer.
import { useEffect, useRef, useState } from 'preact/hooks';
import type { EventStoreView, OpResult } from '../../../service';
import { checkInCard, scannedToken, type CheckInCard } from './checkIn';

/** The same code held in front of the camera goes out at most once in this time. */
export const SAME_CODE_PAUSE_MS = 4000;

export function useCheckIns(st: EventStoreView) {
  const [card, setCard] = useState<CheckInCard | null>(null);
  const open = useRef(true);
  // Kept outside the rendered state: scanning the same code again draws nothing.
  const lastToken = useRef('');
  const pauseTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  /** Tokens whose check-in waits on this device: sending them again would only queue duplicates. */
  const queuedTokens = useRef(new Set<string>());

  useEffect(
    () => () => {
      open.current = false;
      clearTimeout(pauseTimer.current);
    },
    [],
  );

  const show = (result: OpResult) => {
    if (open.current) setCard(checkInCard(result));
  };

  /** Holds `token` back for the pause from now, so the answer on the card stays that long. */
  const pauseSameCode = (token: string) => {
    lastToken.current = token;
    clearTimeout(pauseTimer.current);
    pauseTimer.current = setTimeout(() => (lastToken.current = ''), SAME_CODE_PAUSE_MS);
  };

  /** By name: the guest's id and no token. From a code: an empty id and the token. */
  const checkIn = async (guestId: string, token = '') => {
    const result = await st.act('checkin', guestId, { token });
    show(result);
    if (!result.confirmed) return;
    if (token) queuedTokens.current.add(token);
    const confirmed = await result.confirmed;
    queuedTokens.current.delete(token);
    // A code still in view would otherwise go out again at once and bury the confirmation under
    // "already checked in".
    if (token) pauseSameCode(token);
    show(confirmed);
  };

  const onScannedText = (text: string) => {
    const token = scannedToken(text);
    if (!token || token === lastToken.current || queuedTokens.current.has(token)) return;
    pauseSameCode(token);
    void checkIn('', token);
  };

  return { card, checkIn, onScannedText };
}
