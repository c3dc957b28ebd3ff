// The connection state of the open event, from the store's `conn` and outbox.

export function connectionText(conn: string, waiting: number): string {
  if (conn === 'online') return ' Live';
  if (conn === 'connecting') return 'Connecting…';
  if (waiting === 1) return '⚠ Offline · 1 change waiting';
  if (waiting > 1) return `⚠ Offline · ${waiting} changes waiting`;
  return '⚠ Offline · showing saved copy';
}

export function ConnectionPill(props: { conn: string; waiting: number }) {
  const online = props.conn === 'online';
  return (
    <span class={online ? 'conn' : 'conn offline'} role="status">
      {online && <span class="dot on" />}
      {connectionText(props.conn, props.waiting)}
    </span>
  );
}
