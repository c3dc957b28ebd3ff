// Texts for durations, times, dates, the countdown and money, in the device's
// locale. Times use the given zone, or the device's zone without one.
import { isNumber } from './records';
import { roundHalfUp } from './round';
import { DAY_MS, HOUR_MS, MINUTE_MS } from './tables';

export function formatDuration(ms: number): string {
  const m = roundHalfUp(Math.abs(ms) / MINUTE_MS);
  if (m < 60) return `${m} min`;
  const h = Math.floor(m / 60);
  const r = m % 60;
  if (h < 48) return r === 0 ? `${h} h` : `${h} h ${r} min`;
  return `${roundHalfUp(h / 24)} days`;
}

/**
 * Formats in the given zone. An empty or unknown zone falls back to the
 * device's zone: one bad `meta.tz` must not make every page with a date throw.
 */
function zonedFormat(options: Intl.DateTimeFormatOptions, zone: string | null | undefined): (at: number) => string {
  const named = zone ? keptFormat(options, zone) : null;
  if (named) return (at) => named.format(at);
  // The device's zone may change while the app runs, and finding which zone it is in makes a
  // formatter too. Its wall clock is at hand, though: these texts show only the wall clock, so the
  // local time is formatted as if it were UTC.
  const utc = keptFormat(options, 'UTC')!;
  return (at) => utc.format(at - new Date(at).getTimezoneOffset() * MINUTE_MS);
}

// Making a formatter costs far more than using one, and lists of thousands of rows format at every render.
const FORMATS = new Map<string, Intl.DateTimeFormat | null>();

/** The formatter kept for the options in a named zone; null for a zone not known. */
function keptFormat(options: Intl.DateTimeFormatOptions, zone: string): Intl.DateTimeFormat | null {
  const key = `${zone}|${JSON.stringify(options)}`;
  let format = FORMATS.get(key);
  if (format === undefined) {
    try {
      format = new Intl.DateTimeFormat(undefined, { ...options, timeZone: zone });
    } catch {
      format = null;
    }
    FORMATS.set(key, format);
  }
  return format;
}

/** Shows times of day; make one and reuse it to format many instants. */
export function timeFormatter(zone?: string | null): (at: number) => string {
  const format = zonedFormat({ hour: 'numeric', minute: '2-digit' }, zone);
  return zone ? format : rememberedBy(localMinute, format);
}

/** Shows dates: short month and day, and the year only outside the current year. */
export function dateFormatter(zone?: string | null): (at: number) => string {
  // Whether to show the year is decided in device-local time, whatever the zone shown.
  const thisYear = new Date().getFullYear();
  let withYear: ((at: number) => string) | undefined;
  let withoutYear: ((at: number) => string) | undefined;
  const text = (at: number) => {
    if (new Date(at).getFullYear() !== thisYear) {
      withYear ??= zonedFormat({ month: 'short', day: 'numeric', year: 'numeric' }, zone);
      return withYear(at);
    }
    withoutYear ??= zonedFormat({ month: 'short', day: 'numeric' }, zone);
    return withoutYear(at);
  };
  return zone ? text : rememberedBy(localDay, text);
}

/**
 * In the device's zone a date text depends only on the local day and a time
 * text only on the local hour and minute: a formatter asked for many instants
 * formats each day or minute once. (For a named zone the device-local parts
 * say nothing, so those formatters format every instant.)
 */
function rememberedBy(key: (local: Date) => number, text: (at: number) => string): (at: number) => string {
  const known = new Map<number, string>();
  return (at) => {
    const k = key(new Date(at));
    if (!Number.isFinite(k)) return text(at);
    let shown = known.get(k);
    if (shown === undefined) {
      shown = text(at);
      known.set(k, shown);
    }
    return shown;
  };
}

const localMinute = (local: Date) => local.getHours() * 60 + local.getMinutes();
const localDay = (local: Date) => (local.getFullYear() * 12 + local.getMonth()) * 31 + local.getDate();

/** Dates with times; `time` may be a time formatter of the same zone already made, to share it. */
export function dateTimeFormatter(zone?: string | null, time = timeFormatter(zone)): (at: number) => string {
  const date = dateFormatter(zone);
  return (at) => `${date(at)}, ${time(at)}`;
}

export function formatTime(at: number, zone?: string | null): string {
  return timeFormatter(zone)(at);
}

export function formatDate(at: number, zone?: string | null): string {
  return dateFormatter(zone)(at);
}

export function formatDateTime(at: number, zone?: string | null): string {
  return dateTimeFormatter(zone)(at);
}

export function countdownLabel(start: number, t: number = Date.now()): string {
  const d = start - t;
  if (!(d > 0)) return 'Happening Now';
  const days = Math.floor(d / DAY_MS);
  if (days >= 2) return `${days} Days Remaining`;
  const hours = Math.floor(d / HOUR_MS);
  const minutes = Math.floor((d % HOUR_MS) / MINUTE_MS);
  return `${hours} Hours ${minutes} Minutes Until Event`;
}

// Making a number format costs far more than using one, and a budget formats hundreds of amounts per render.
const MONEY_FORMATS = new Map<string, Intl.NumberFormat | null>();

function moneyFormat(currency: string): Intl.NumberFormat | null {
  if (!MONEY_FORMATS.has(currency)) {
    let format: Intl.NumberFormat | null = null;
    try {
      format = new Intl.NumberFormat(undefined, {
        style: 'currency',
        currency,
        minimumFractionDigits: 0,
        maximumFractionDigits: 0,
      });
    } catch {
      // an invalid code: the dollar fallback
    }
    MONEY_FORMATS.set(currency, format);
  }
  return MONEY_FORMATS.get(currency)!;
}

export function formatMoney(amount: number | null | undefined, currency?: string | null): string {
  const value = isNumber(amount) ? amount : 0;
  const format = moneyFormat(currency || 'USD');
  return format ? format.format(value) : `$${roundHalfUp(value)}`;
}

/** A day's long heading ("Saturday, June 14") in device-local time, for the agenda, the run sheet and My Day. */
export const longDate = (at: number) =>
  new Date(at).toLocaleDateString(undefined, { weekday: 'long', month: 'long', day: 'numeric' });
