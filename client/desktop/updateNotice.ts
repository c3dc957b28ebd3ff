// The notice bar and the "Updates" card, built as plain elements: the update
// check is loaded apart from the page's views. Every text from the feed is set
// as text, never as markup.
import type { UpdateChecker, UpdateInfo } from './updateChecker';
import { UPDATE_NOTICE_CSS } from './updateNoticeCss';

const STYLE_ID = 'hvu-css';

function injectUpdateNoticeCss(doc: Document): void {
  if (doc.getElementById(STYLE_ID)) return;
  const style = doc.createElement('style');
  style.id = STYLE_ID;
  style.textContent = UPDATE_NOTICE_CSS;
  (doc.head ?? doc.documentElement).appendChild(style);
}

function element<K extends keyof HTMLElementTagNameMap>(
  doc: Document,
  tag: K,
  className: string,
  text?: string,
): HTMLElementTagNameMap[K] {
  const el = doc.createElement(tag);
  if (className) el.className = className;
  if (text !== undefined) el.textContent = text;
  return el;
}

function button(doc: Document, label: string, className: string, onClick: () => void): HTMLButtonElement {
  const b = element(doc, 'button', className, label);
  b.type = 'button';
  b.addEventListener('click', onClick);
  return b;
}

/**
 * Shows the bar for a newer version at the end of the body; answers the function that removes it.
 * The "Download" button is offered only for an https address.
 */
export function showUpdateNotice(
  doc: Document,
  text: { title: string; body: string; note: string },
  info: UpdateInfo,
  open: (url: string) => Promise<boolean>,
): () => void {
  if (!doc.body) return () => undefined;
  for (const old of doc.querySelectorAll('.hvu-bar')) old.remove();
  injectUpdateNoticeCss(doc);
  const bar = element(doc, 'div', 'hvu-bar');
  bar.setAttribute('role', info.required ? 'alertdialog' : 'status');
  bar.setAttribute('aria-live', 'polite');
  const remove = () => bar.remove();

  const words = element(doc, 'div', 'hvu-text');
  words.appendChild(element(doc, 'strong', '', text.title));
  if (text.body) words.appendChild(element(doc, 'p', '', text.body));
  if (text.note) words.appendChild(element(doc, 'p', 'hvu-note', text.note));
  bar.appendChild(words);

  const actions = element(doc, 'div', 'hvu-acts');
  if (info.url && /^https:\/\//i.test(info.url)) {
    const url = info.url;
    actions.appendChild(
      button(doc, 'Download', 'hvu-btn hvu-go', () => {
        void open(url);
        if (!info.required) remove();
      }),
    );
  }
  if (!info.required) actions.appendChild(button(doc, 'Later', 'hvu-btn hvu-later', remove));
  bar.appendChild(actions);
  doc.body.appendChild(bar);
  return remove;
}

/** The "Updates" card: the checker's status and a "Check for Updates" button. Answers its unmount function. */
export function mountUpdateCard(
  container: HTMLElement | null | undefined,
  checker: UpdateChecker,
  { title = 'Updates' }: { title?: string } = {},
): () => void {
  if (!container || !checker.enabled) return () => undefined;
  const doc = container.ownerDocument;
  injectUpdateNoticeCss(doc);
  const card = element(doc, 'div', 'hvu-card');
  const words = element(doc, 'div', 'hvu-text');
  words.appendChild(element(doc, 'h2', '', title));
  const status = element(doc, 'p', '', checker.status());
  words.appendChild(status);
  const check = button(doc, 'Check for Updates', 'hvu-btn hvu-go', () => {
    check.disabled = true;
    void checker.check(true).finally(() => {
      check.disabled = false;
    });
  });
  card.append(words, check);
  container.appendChild(card);
  const stopListening = checker.onStatus((text) => {
    status.textContent = text;
  });
  return () => {
    stopListening();
    card.remove();
  };
}
