// Moves one item, and everything chained to it, after showing what will move.
import { useState } from 'preact/hooks';
import { cascadeScheduleDelay, timeFormatter } from '../../model';
import { toast } from '../../service';
import { Modal, useEvent } from '../../frame';
import { choiceLabel, DEFAULT_DELAY_MINS, DELAY_CHOICES, minutesFromInput, movedToast, willMoveText } from './delay';

export function DelayDialog(props: { id: string; onClose: () => void }) {
  const { s, st } = useEvent();
  const [mins, setMins] = useState(DEFAULT_DELAY_MINS);
  const [sending, setSending] = useState(false);
  const item = s.schedule[props.id];
  const preview = cascadeScheduleDelay(s, props.id, mins);
  const time = timeFormatter(s.meta.tz);
  const apply = async () => {
    // One press, one delay: a second press while the first is on its way would move everything twice.
    setSending(true);
    const result = await st.act('ripple', props.id, { mins });
    const text = movedToast(result, preview);
    if (text) toast(text, 'ok');
    props.onClose();
  };
  return (
    <Modal title={`Delay "${item?.title ?? ''}"`} onClose={props.onClose}>
      <div class="row">
        {DELAY_CHOICES.map((c) => (
          <button key={c} type="button" class={c === mins ? 'tab on' : 'tab'} onClick={() => setMins(c)}>
            {choiceLabel(c)}
          </button>
        ))}
        <input
          class="in"
          type="number"
          aria-label="Minutes"
          style={{ width: '90px' }}
          value={mins}
          onInput={(e) => setMins(minutesFromInput((e.currentTarget as HTMLInputElement).value))}
        />
      </div>
      <div class="card" style={{ marginTop: '12px' }}>
        <b>{willMoveText(preview.moved.length)}</b>
        {preview.moved.map((mv) => (
          <div key={mv.id} class="row small">
            <span class="grow">{mv.title}</span>
            <span class="muted">
              {time(mv.from)} → <b style={{ color: 'var(--warn)' }}>{time(mv.to)}</b>
            </span>
          </div>
        ))}
        <div class="small muted" style={{ marginTop: '6px' }}>
          Items chained with "Runs After" and items linked to dependent tasks move together. Everyone involved gets a
          Schedule Changed alert.
        </div>
      </div>
      <div class="row" style={{ marginTop: '12px' }}>
        <button type="button" class="btn pri" disabled={sending} onClick={() => void apply()}>
          Apply And Notify
        </button>
        <button type="button" class="btn ghost" onClick={props.onClose}>
          Cancel
        </button>
      </div>
    </Modal>
  );
}
