// "+ Decision": two questions, then the record. The service names the author.
import { askText } from '../../frame';
import type { EventStore } from '../../service';

export function recordDecision(
  st: Pick<EventStore, 'put'>,
  me: string,
  ask: (question: string) => string | null = askText,
): void {
  const title = ask('What was decided? (e.g. Dinner menu finalized)');
  if (!title) return;
  const choice = ask('Which option was chosen?') ?? '';
  void st.put('decision', { title, choice, ts: Date.now(), approvedBy: me });
}
