// Each assistant rule answered on an event of 2,000 tasks and 500 schedule items, in Node through the
// client's own modules. Prints the median of 20 answers per rule; asserts nothing.
// Usage: node bench/run.mjs bench/client/assistant.bench.ts
import { answerQuestion, assistantRule, ASSISTANT_QUESTIONS } from '../../client/model';
import { median } from '../median.mjs';
import { syntheticEvent } from '../model/syntheticEvent';

const TASKS = 2000;
const RUNS = 20;
// One question per rule: the eight suggested ones and the critical path.
const QUESTIONS = [...ASSISTANT_QUESTIONS, 'What is the longest chain?'];

export default function run() {
  const now = Date.now();
  const state = syntheticEvent(TASKS, 500, now);
  const me = Object.keys(state.member)[0];
  const feed = Array.from({ length: 200 }, (_, i) => ({ ts: now - i * 600_000, summary: `change ${i}` }));
  console.log(`assistant, ${TASKS} tasks, median of ${RUNS}:`);
  for (const question of QUESTIONS) {
    const times: number[] = [];
    for (let i = 0; i < RUNS; i++) {
      const began = performance.now();
      answerQuestion(state, me, question, now, feed);
      times.push(performance.now() - began);
    }
    console.log(`  ${assistantRule(question).padEnd(10)} ${median(times).toFixed(2)} ms  (${question})`);
  }
}
