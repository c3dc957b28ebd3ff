// Larger text and high contrast, for this device only.
import { useState } from 'preact/hooks';
import { SettingToggle } from './SettingToggle';

const DISPLAY_OPTIONS = [
  ['Larger text', 'big', 'qv.big'],
  ['High contrast', 'hc', 'qv.hc'],
] as const;

export function DisplayCard() {
  // The boxes follow the body's classes, which live outside the event state.
  const [, redraw] = useState(0);
  const set = (className: string, key: string, on: boolean) => {
    document.body.classList.toggle(className, on);
    localStorage.setItem(key, on ? '1' : '');
    redraw((n) => n + 1);
  };
  return (
    <div class="card">
      <h2>Display</h2>
      {DISPLAY_OPTIONS.map(([label, className, key]) => (
        <SettingToggle
          key={key}
          label={label}
          on={document.body.classList.contains(className)}
          set={(on) => set(className, key, on)}
        />
      ))}
    </div>
  );
}
