// The maker's identity: its value statements and the contact line's settings.

export const VALUES_STATEMENTS: readonly string[] = Object.freeze([
  'No Subscriptions',
  'No Ads',
  'No Tracking',
  'No Stored Cards',
  'Privacy Respected',
  'Transparent By Design',
  'Fair, Affordable Prices',
  'Honest In Everything We Do',
  'Built To Make You Smile',
]);

/** The strip keeps its own list so it can change apart from the about dialog. */
export const VALUES_STRIP: readonly string[] = Object.freeze([...VALUES_STATEMENTS]);

export const makerLegalName = 'Halvenor Software Ltd.';
export const makerDomain = 'halvenor.com';
export const makerSupportEmail = 'support@halvenor.com';
