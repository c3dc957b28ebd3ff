// What this area answers, known before its pages load.
export const PAGE_KEYS = ['tasks'] as const;
