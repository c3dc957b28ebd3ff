// Feedback and lessons learned: my rating and notes, and for leads everyone's.
import { useState } from 'preact/hooks';
import { liveItems, type EventState } from '../../model';
import { TEXT_LIMITS, toast } from '../../service';
import { useEvent } from '../../frame';
import { averageRating, feedbackDraft, myFeedback, RATINGS, type FeedbackDraft } from './feedback';

export function FeedbackPage() {
  const { s, st, me, lead } = useEvent();
  // Filled once when the page opens; later changes to my record do not refill it.
  const [draft, setDraft] = useState<FeedbackDraft>(() => feedbackDraft(myFeedback(s, me)));
  const set = (fields: Partial<FeedbackDraft>) => setDraft((d) => ({ ...d, ...fields }));

  const save = async () => {
    const mine = myFeedback(s, me);
    const result = mine ? await st.patch('feedback', mine.id, draft) : await st.put('feedback', draft);
    // A refusal reaches the person as the store's red toast.
    if (result.ok) toast('Thank you!', 'ok');
  };

  return (
    <div class="col" style={{ gap: '14px' }}>
      <div class="top">
        <h1>Feedback And Lessons Learned</h1>
      </div>
      <div class="card col">
        <div class="row" role="group" aria-label="Rating">
          {RATINGS.map((n) => (
            <button
              key={n}
              type="button"
              class={draft.rating === n ? 'tab on' : 'tab'}
              aria-label={`${n} stars`}
              aria-pressed={draft.rating === n}
              onClick={() => set({ rating: n })}
            >
              {'★'.repeat(n)}
            </button>
          ))}
        </div>
        <label class="f">
          What went well?
          <textarea
            class="in"
            value={draft.went_well}
            maxLength={TEXT_LIMITS.recordText}
            onInput={(e) => set({ went_well: (e.currentTarget as HTMLTextAreaElement).value })}
          />
        </label>
        <label class="f">
          What should we do differently next time?
          <textarea
            class="in"
            value={draft.improve}
            maxLength={TEXT_LIMITS.recordText}
            onInput={(e) => set({ improve: (e.currentTarget as HTMLTextAreaElement).value })}
          />
        </label>
        <div class="row">
          <button type="button" class="btn pri" onClick={() => void save()}>
            Save
          </button>
        </div>
      </div>
      {lead && <TeamFeedback s={s} />}
    </div>
  );
}

function TeamFeedback({ s }: { s: EventState }) {
  const records = liveItems(s.feedback);
  if (records.length === 0) return null;
  return (
    <div class="card col">
      <h2>Team Feedback</h2>
      <div class="small">average {averageRating(records)} ★</div>
      {records.map((record) => (
        <div key={record.id} class="row" style={{ alignItems: 'flex-start' }}>
          <b style={{ width: '120px', flex: 'none' }}>{(record.by && s.member[record.by]?.name) || ''}</b>
          <div class="col grow">
            <span aria-label={`${record.rating} stars`}>{'★'.repeat(record.rating ?? 0)}</span>
            {record.went_well && <div class="small">👍 {record.went_well}</div>}
            {record.improve && <div class="small">🔧 {record.improve}</div>}
          </div>
        </div>
      ))}
    </div>
  );
}
