// Creating an event from scratch, a built-in template or one of my saved plans.
import { useEffect, useState } from 'preact/hooks';
import { apiRequest, TEXT_LIMITS } from '../../service';
import { fromDateTimeInputValue, toDateTimeInputValue } from '../../frame';
import { createBody, EVENT_CURRENCIES, initialForm, SCRATCH_TEMPLATE } from './newEvent';
import { PageHead } from './PageHead';
import type { NewEventForm } from './newEvent';
import type { EventTemplate, SavedTemplate } from './types';

const focusOnMount = (el: HTMLInputElement | null) => el?.focus();

export function NewEventPage() {
  const [form, setForm] = useState<NewEventForm>(() => initialForm(Date.now()));
  const [builtIn, setBuiltIn] = useState<EventTemplate[]>([]);
  const [saved, setSaved] = useState<SavedTemplate[]>([]);
  const [creating, setCreating] = useState(false);
  const set = (change: Partial<NewEventForm>) => setForm((f) => ({ ...f, ...change }));

  useEffect(() => {
    apiRequest<EventTemplate[]>('/api/templates').then(
      (l) => setBuiltIn(Array.isArray(l) ? l : []),
      () => undefined,
    );
    apiRequest<SavedTemplate[]>('/api/templates/mine').then(
      (l) => setSaved(Array.isArray(l) ? l : []),
      () => undefined,
    );
  }, []);

  async function create() {
    if (form.start === undefined) return;
    setCreating(true);
    try {
      const answer = await apiRequest<{ id: string }>('/api/events', {
        body: createBody({ ...form, start: form.start }, builtIn),
      });
      location.hash = `#/e/${encodeURIComponent(answer.id)}/`;
    } catch (e) {
      alert((e as Error).message);
    } finally {
      setCreating(false);
    }
  }

  return (
    <div class="page" style={{ maxWidth: '980px' }}>
      <PageHead title="New Event" />
      <div class="card col">
        <div class="grid g2">
          <label class="f">
            Event name
            <input
              ref={focusOnMount}
              class="in"
              placeholder="e.g. Lumi And Tavo's Wedding"
              maxLength={TEXT_LIMITS.eventTitle}
              value={form.title}
              onInput={(e) => set({ title: e.currentTarget.value })}
            />
          </label>
          <label class="f">
            Date and start time
            <input
              class="in"
              type="datetime-local"
              value={toDateTimeInputValue(form.start)}
              onInput={(e) => set({ start: fromDateTimeInputValue(e.currentTarget.value) })}
            />
          </label>
          <label class="f">
            Length (hours)
            <input
              class="in"
              type="number"
              min={1}
              value={form.hours}
              onInput={(e) => set({ hours: Number(e.currentTarget.value) || 0 })}
            />
          </label>
          <label class="f">
            Venue
            <input
              class="in"
              value={form.venue}
              maxLength={TEXT_LIMITS.recordText}
              onInput={(e) => set({ venue: e.currentTarget.value })}
            />
          </label>
          <label class="f">
            Total budget (optional)
            <input
              class="in"
              type="number"
              value={form.budgetTotal}
              onInput={(e) => set({ budgetTotal: e.currentTarget.value })}
            />
          </label>
          <label class="f">
            Currency
            <select class="in" value={form.currency} onChange={(e) => set({ currency: e.currentTarget.value })}>
              {EVENT_CURRENCIES.map((c) => (
                <option key={c} value={c}>
                  {c}
                </option>
              ))}
            </select>
          </label>
        </div>

        <h2 style={{ marginTop: '8px' }}>Start From</h2>
        <div class="grid g3">
          {[SCRATCH_TEMPLATE, ...builtIn].map((t) => (
            <TemplateTile
              key={`b:${t.key}`}
              t={t}
              on={form.template === t.key}
              onPick={() => set({ template: t.key })}
            />
          ))}
          {saved.map((t) => (
            <button
              key={`s:${t.id}`}
              type="button"
              class="card tile"
              aria-pressed={form.template === t.id}
              onClick={() => set({ template: t.id })}
            >
              <b>{`⭐ ${t.name}`}</b>
              <span class="small muted">My template</span>
            </button>
          ))}
        </div>
        <p class="small muted">
          Templates plan backwards from your date: each task gets a due date (e.g. "Book venue" about 9 months before),
          with checklists, dependencies, a run sheet and budget categories. Change anything afterwards.
        </p>
        <div>
          <button
            type="button"
            class="btn pri"
            disabled={!form.title || creating || form.start === undefined}
            onClick={() => void create()}
          >
            {creating ? 'Creating…' : 'Create Event'}
          </button>
        </div>
      </div>
    </div>
  );
}

function TemplateTile(props: { t: EventTemplate; on: boolean; onPick: () => void }) {
  const { t } = props;
  const acts = t.activities ?? [];
  const tasks = acts.reduce((n, a) => n + (a.n || 0), 0);
  return (
    <button type="button" class="card tile" aria-pressed={props.on} onClick={props.onPick}>
      <b>{t.name}</b>
      <span class="small muted">{t.blurb}</span>
      {acts.length > 0 && <span class="small">{`${acts.map((a) => a.icon).join(' ')} · ${tasks} tasks`}</span>}
    </button>
  );
}
