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
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  /** Tokens whose check-in waits on this device: sending them again would only queue duplicates. */
  const queuedTokens = useRef(new Set<string>());

  useEffect(
    () => () => {
      open.current = false;
      timers.current.forEach(clearTimeout);
    },
    [],
  );

  const show = (result: OpResult) => {
    if (open.current) setCard(checkInCard(result));
  };

  /** By name: the guest's id and no token. From a code: an empty id and the token. */
  const checkIn = async (guestId: string, token = '') => {
    const result = await st.act('checkin', guestId, { token });
    show(result);
    if (!result.confirmed) return;
    if (token) queuedTokens.current.add(token);
    const confirmed = await result.confirmed;
    queuedTokens.current.delete(token);
    show(confirmed);
  };

  const onScannedText = (text: string) => {
    const token = scannedToken(text);
    if (!token || token === lastToken.current || queuedTokens.current.has(token)) return;
    lastToken.current = token;
    void checkIn('', token);
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      if (lastToken.current === token) lastToken.current = '';
    }, SAME_CODE_PAUSE_MS);
    timers.current.add(timer);
  };

  return { card, checkIn, onScannedText };
}
