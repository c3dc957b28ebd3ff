import { mailHref, telHref } from '../../../frame';
// The invitation's mail and text-message links. The address and number are
// encoded like every contact link, so a "?" or "&" in them cannot add a body
// or a copy; subject and body are encoded as URI components.

export function invitationMailHref(email: string, title: string, link: string): string {
  const subject = encodeURIComponent(`Invitation: ${title}`);
  const body = encodeURIComponent(`Please reply here: ${link}`);
  return `${mailHref(email)}?subject=${subject}&body=${body}`;
}

export function invitationSmsHref(phone: string, title: string, link: string): string {
  const number = telHref(phone).slice('tel:'.length);
  return `sms:${number}?body=${encodeURIComponent(`${title}: please reply here ${link}`)}`;
}
