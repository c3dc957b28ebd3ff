// Call and mail links. The number or address is data: encoded, so that a "?"
// or "&" in it cannot add headers (a hidden copy, a body) to the link. The
// "+" of an international number and the "@" of an address stay readable.

export function telHref(phone: string): string {
  return `tel:${encodeURIComponent(phone).replace(/%2B/g, '+')}`;
}

export function mailHref(email: string): string {
  return `mailto:${encodeURIComponent(email).replace(/%40/g, '@')}`;
}
