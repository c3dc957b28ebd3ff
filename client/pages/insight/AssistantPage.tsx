// Ask Quorvel: questions answered from the event's own data on this device.
import { useState } from 'preact/hooks';
import { answerQuestion, ASSISTANT_QUESTIONS, type AssistantAnswer } from '../../model';
import { eventHref, useEvent } from '../../frame';

interface Asked {
  key: number;
  question: string;
  answer: AssistantAnswer;
}

export function AssistantPage() {
  const { s, st, me } = useEvent();
  const [draft, setDraft] = useState('');
  const [history, setHistory] = useState<Asked[]>([]);
  // An answer is worked out once, when asked: later changes to the event do not redo it.
  const ask = (question: string) => {
    const answer = answerQuestion(s, me, question, Date.now(), st.feed);
    setHistory((list) => [{ key: list.length, question, answer }, ...list]);
    setDraft('');
  };
  return (
    <div class="col" style={{ gap: '14px' }}>
      <div class="top">
        <h1>Ask Quorvel</h1>
      </div>
      <div class="card col">
        <p class="small muted">
          Answers come from your event's own data, worked out on this device. Nothing is sent to an outside service.
          Every answer shows the tasks it is based on.
        </p>
        <div class="row" style={{ flexWrap: 'nowrap' }}>
          <input
            class="in grow"
            style={{ width: 'auto' }}
            placeholder="Ask about your event"
            aria-label="Question"
            value={draft}
            onInput={(e) => setDraft((e.currentTarget as HTMLInputElement).value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter' && draft) ask(draft);
            }}
          />
          <button type="button" class="btn pri" disabled={!draft} onClick={() => ask(draft)}>
            Ask
          </button>
        </div>
        <div class="row" style={{ flexWrap: 'wrap' }}>
          {ASSISTANT_QUESTIONS.map((question) => (
            <button key={question} type="button" class="chip" onClick={() => ask(question)}>
              {question}
            </button>
          ))}
        </div>
      </div>
      {history.map((entry) => (
        <AnswerCard key={entry.key} question={entry.question} answer={entry.answer} />
      ))}
    </div>
  );
}

function AnswerCard({ question, answer }: { question: string; answer: AssistantAnswer }) {
  return (
    <section class="card col" aria-label="Answer">
      <div class="small gold">You asked: {question}</div>
      <b>{answer.text}</b>
      {answer.bullets && (
        <ul>
          {answer.bullets.map((line, i) => (
            <li key={i}>{line}</li>
          ))}
        </ul>
      )}
      {answer.ids && answer.ids.length > 0 && (
        <a class="btn sm" style={{ alignSelf: 'flex-start' }} href={eventHref(`tasks?ids=${answer.ids.join(',')}`)}>
          Open These Tasks
        </a>
      )}
    </section>
  );
}
