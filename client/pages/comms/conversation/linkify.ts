// Message text as plain pieces and links. Only lower-case http and https
// runs become links; everything else, "javascript:" included, stays text.

export type TextPiece = { text: string; href?: undefined } | { text: string; href: string };

const URL_RUN = /(https?:\/\/\S*)/;

export function linkify(text: string): TextPiece[] {
  return text
    .split(URL_RUN)
    .filter((piece) => piece !== '')
    .map((piece) => (/^https?:\/\//.test(piece) ? { text: piece, href: piece } : { text: piece }));
}
