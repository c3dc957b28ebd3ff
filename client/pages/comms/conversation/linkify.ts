// Message text as plain runs and links. Only lower-case http and https
// runs become links; everything else, "javascript:" included, stays text.

type TextRun = { text: string; href?: undefined } | { text: string; href: string };

const URL_RUN = /(https?:\/\/\S*)/;

export function linkify(text: string): TextRun[] {
  return text
    .split(URL_RUN)
    .filter((run) => run !== '')
    .map((run) => (/^https?:\/\//.test(run) ? { text: run, href: run } : { text: run }));
}
