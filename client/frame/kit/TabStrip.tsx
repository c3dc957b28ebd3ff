// A row of tabs that switch what the view below shows. Each tab is a plain
// button, so Tab reaches every one and Enter or Space chooses it.
export interface TabItem<K extends string> {
  id: K;
  label: string;
}

export function TabStrip<K extends string>(props: {
  /** Names the strip for assistive technology ("Task views"). */
  label: string;
  tabs: readonly TabItem<K>[];
  current: K;
  onChoose: (id: K) => void;
}) {
  return (
    <div class="tabs" role="tablist" aria-label={props.label}>
      {props.tabs.map((tab) => {
        const on = tab.id === props.current;
        return (
          <button
            key={tab.id}
            type="button"
            role="tab"
            class={on ? 'tab on' : 'tab'}
            aria-selected={on}
            onClick={() => props.onChoose(tab.id)}
          >
            {tab.label}
          </button>
        );
      })}
    </div>
  );
}
