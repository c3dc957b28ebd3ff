// A day's long heading ("Saturday, June 14") in device-local time, for the agenda, the run sheet and My Day.
export const longDate = (at: number) =>
  new Date(at).toLocaleDateString(undefined, { weekday: 'long', month: 'long', day: 'numeric' });
