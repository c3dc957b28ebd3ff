// One check-box row of the settings cards: the whole row is the label.

export function SettingToggle(props: { label: string; on: boolean; set: (on: boolean) => void }) {
  return (
    <label class="setting-row">
      <span>{props.label}</span>
      <input
        type="checkbox"
        checked={props.on}
        onChange={(e) => props.set((e.currentTarget as HTMLInputElement).checked)}
      />
    </label>
  );
}
