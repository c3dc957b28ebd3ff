// The heading over one day's entries in the agenda and the run sheet, in device-local time.
export const longDate = (at: number) => new Date(at).toLocaleDateString(undefined, { weekday: 'long', month: 'long', day: 'numeric' });
