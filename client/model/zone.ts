/**
 * The zone to format in: the given IANA name when the platform knows it,
 * otherwise undefined (the device's zone). One bad `meta.tz` must not make
 * every page that shows a date throw.
 */
export function usableTimeZone(zone: string | null | undefined): string | undefined {
  if (!zone) return undefined;
  try {
    new Intl.DateTimeFormat('en-US', { timeZone: zone });
    return zone;
  } catch {
    return undefined;
  }
}
