// Texts for durations, times, dates, the countdown and money, in the device's
// locale. Times use the given zone, or the device's zone without one.
import { isNumber } from './records';
import { roundHalfUp } from './round';
import { DAY_MS, HOUR_MS, MINUTE_MS } from './tables';
import { usableTimeZone } from './zone';

export function formatDuration(ms: number): string {
  const m = roundHalfUp(Math.abs(ms) / MINUTE_MS);
  if (m < 60) return `${m} min`;
  const h = Math.floor(m / 60);
  const r = m % 60;
  if (h < 48) return r === 0 ? `${h} h` : `${h} h ${r} min`;
  return `${roundHalfUp(h / 24)} days`;
}

export function formatTime(at: number, zone?: string | null): string {
  return new Date(at).toLocaleTimeString(undefined, {
    hour: 'numeric',
    minute: '2-digit',
    timeZone: usableTimeZone(zone),
  });
}

export function formatDate(at: number, zone?: string | null): string {
  // The year shows only outside the current year, both taken in device-local time.
  const otherYear = new Date(at).getFullYear() !== new Date().getFullYear();
  return new Date(at).toLocaleDateString(undefined, {
    month: 'short',
    day: 'numeric',
    year: otherYear ? 'numeric' : undefined,
    timeZone: usableTimeZone(zone),
  });
}

export function formatDateTime(at: number, zone?: string | null): string {
  return `${formatDate(at, zone)}, ${formatTime(at, zone)}`;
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

export function formatMoney(amount: number | null | undefined, currency?: string | null): string {
  const value = isNumber(amount) ? amount : 0;
  try {
    return new Intl.NumberFormat(undefined, {
      style: 'currency',
      currency: currency || 'USD',
      minimumFractionDigits: 0,
      maximumFractionDigits: 0,
    }).format(value);
  } catch {
    return `$${roundHalfUp(value)}`;
  }
}
