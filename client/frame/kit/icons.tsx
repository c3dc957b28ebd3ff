// Outline icons of the event navigation, drawn on a 24 x 24 grid.

export const ICON_PATHS: Readonly<Record<string, string>> = Object.freeze({
  home: 'M4 11l8-7 8 7v9H4z M10 20v-5h4v5',
  dashboard: 'M4 16a8 8 0 0 1 16 0 M12 16l4-5 M3 20h18',
  myday:
    'M12 8a4 4 0 1 1 0 8a4 4 0 1 1 0-8z M12 2v2 M12 20v2 M2 12h2 M20 12h2 M4.9 4.9l1.4 1.4 M17.7 17.7l1.4 1.4 M4.9 19.1l1.4-1.4 M17.7 6.3l1.4-1.4',
  tasks: 'M7 4h10a3 3 0 0 1 3 3v10a3 3 0 0 1-3 3H7a3 3 0 0 1-3-3V7a3 3 0 0 1 3-3z M8.5 12l2.5 2.5 4.5-5',
  schedule: 'M12 4a8 8 0 1 1 0 16a8 8 0 1 1 0-16z M12 8v4l3 2',
  chat: 'M5 5h14a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2h-8l-4 3v-3H5a2 2 0 0 1-2-2V7a2 2 0 0 1 2-2z',
  announcements: 'M4 10v4h3l7 4V6l-7 4z M18 9a4 4 0 0 1 0 6',
  notifications: 'M6 16v-5a6 6 0 0 1 12 0v5l2 2H4z M10 20a2 2 0 0 0 4 0',
  people: 'M9 5a3 3 0 1 1 0 6a3 3 0 1 1 0-6z M3 20a6 6 0 0 1 12 0 M17 7a2.5 2.5 0 1 1 0 5 M17 14a5 5 0 0 1 4 6',
  guests: 'M3 6h18v12H3z M3 6l9 7 9-7',
  vendors: 'M4 8h16v11H4z M9 8V5h6v3 M4 13h16',
  budget: 'M4 8h16v11H4z M4 8l12-4v4 M16 13.5h2',
  contacts: 'M6 3h3l2 5-2 1.5a11 11 0 0 0 5.5 5.5L16 13l5 2v3a2 2 0 0 1-2 2A17 17 0 0 1 4 5a2 2 0 0 1 2-2z',
  files: 'M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z',
  critical: 'M4 18l5-6 4 3 7-9 M18 6h2v2',
  risks: 'M12 4l9 16H3z M12 10v4 M12 17v.5',
  feed: 'M5 6h14 M5 12h14 M5 18h9',
  reports: 'M5 20V11 M12 20V5 M19 20v-6 M3 20h18',
  assistant: 'M12 4a8 8 0 1 1 0 16a8 8 0 1 1 0-16z M9.5 9.5a2.5 2.5 0 0 1 5 .5c0 1.5-2.5 2-2.5 3.5 M12 16.8v.4',
  feedback: 'M12 4l2.5 5 5.5.8-4 3.9.9 5.5-4.9-2.6-4.9 2.6.9-5.5-4-3.9 5.5-.8z',
  settings: 'M4 7h9 M17 7h3 M4 17h3 M11 17h9 M15 5a2 2 0 1 1 0 4a2 2 0 1 1 0-4z M9 15a2 2 0 1 1 0 4a2 2 0 1 1 0-4z',
  more: 'M4 7h16 M4 12h16 M4 17h16',
  back: 'M10 6l-6 6 6 6 M4 12h16',
});

export function Icon(props: { name: string; size?: number }) {
  const size = props.size ?? 20;
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      stroke-width="1.7"
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
      style={{ display: 'block' }}
    >
      <path d={ICON_PATHS[props.name] ?? ICON_PATHS.more} />
    </svg>
  );
}
