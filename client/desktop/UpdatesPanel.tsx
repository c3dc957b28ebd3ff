// The account page's place for the "Updates" card: the update-check module
// loads when the panel first shows, and its card lives in the panel's block.
import { useEffect, useRef } from 'preact/hooks';

export function UpdatesPanel() {
  const block = useRef<HTMLDivElement>(null);
  useEffect(() => {
    let removed = false;
    let unmount: (() => void) | undefined;
    import('./updates').then(
      (m) => {
        if (!removed && block.current) unmount = m.mountUpdates(block.current);
      },
      () => undefined,
    );
    return () => {
      removed = true;
      unmount?.();
    };
  }, []);
  return <div ref={block} style={{ marginTop: '14px' }} />;
}
