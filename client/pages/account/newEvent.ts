// The new-event form's values and the body it sends.
import { DAY_MS, HOUR_MS } from '../../model';
import type { EventTemplate } from './types';
import { deviceTimeZone } from './types';

export const SCRATCH_TEMPLATE: EventTemplate = Object.freeze({
  key: '',
  name: 'Start From Scratch',
  blurb: 'An empty plan you build yourself.',
  activities: [],
});

export const EVENT_CURRENCIES: readonly string[] = Object.freeze(['USD', 'CAD', 'INR', 'GBP', 'EUR', 'AUD']);

export interface NewEventForm {
  title: string;
  /** A built-in template key, a saved template id ("tp…"), or empty for scratch. */
  template: string;
  start: number | undefined;
  hours: number;
  venue: string;
  budgetTotal: string;
  currency: string;
  tz: string;
}

/** 16:00 device time, 60 days from now. */
export function defaultStart(now: number): number {
  const d = new Date(now + 60 * DAY_MS);
  d.setHours(16, 0, 0, 0);
  return d.getTime();
}

export function initialForm(now: number): NewEventForm {
  return {
    title: '',
    template: 'wedding',
    start: defaultStart(now),
    hours: 6,
    venue: '',
    budgetTotal: '',
    currency: 'USD',
    tz: deviceTimeZone(),
  };
}

const isSaved = (selection: string) => selection.startsWith('tp');

export function createBody(form: NewEventForm & { start: number }, builtIn: EventTemplate[]) {
  const { template } = form;
  const budget = Number(form.budgetTotal);
  return {
    title: form.title,
    ...(template && !isSaved(template) ? { template } : {}),
    ...(isSaved(template) ? { myTemplate: template } : {}),
    start: form.start,
    end: form.start + form.hours * HOUR_MS,
    hours: form.hours,
    venue: form.venue,
    budgetTotal: form.budgetTotal.trim() === '' || Number.isNaN(budget) ? 0 : budget,
    currency: form.currency,
    tz: form.tz,
    type: builtIn.find((t) => t.key === template)?.type ?? 'Custom',
  };
}
