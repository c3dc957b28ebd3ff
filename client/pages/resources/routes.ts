// What this area answers, known before its pages load.
export const PAGE_KEYS = ['vendors', 'budget', 'risks', 'contacts', 'files'] as const;
