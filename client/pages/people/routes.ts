// What this area answers, known before its pages load.
export const PAGE_KEYS = ['people', 'guests'] as const;
export const ROOT_ROUTE_KEYS = ['join', 'rsvp'] as const;
