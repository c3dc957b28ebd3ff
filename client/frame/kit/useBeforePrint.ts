// Views that draw long lists a part at a time must be whole on paper.
import { useEffect } from 'preact/hooks';

/** Calls `onPrint` as a print begins, however started; a state change it makes is drawn before the page is laid out for print. */
export function useBeforePrint(onPrint: () => void): void {
  useEffect(() => {
    addEventListener('beforeprint', onPrint);
    return () => removeEventListener('beforeprint', onPrint);
  }, [onPrint]);
}
