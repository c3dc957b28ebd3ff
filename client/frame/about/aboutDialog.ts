// The about dialog is built straight into the page, outside the view tree, so it
// opens from any screen and looks the same everywhere. Every text goes in as a
// text node: nothing given to it can become markup.
import { desktopBridge, VERSION_COMMAND } from '../../desktop';
import { ABOUT_DIALOG_CSS } from './aboutCss';
import { makerDomain, makerLegalName, makerSupportEmail, VALUES_STATEMENTS } from './values';

/** The shell's version answer; the empty text outside the shell or on any failure. */
export async function getAppVersion(): Promise<string> {
  const bridge = desktopBridge();
  if (!bridge) return '';
  try {
    const answer = await bridge.call(VERSION_COMMAND, {});
    return answer === undefined || answer === null ? '' : String(answer);
  } catch {
    return '';
  }
}

function el<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  attrs: Record<string, string> = {},
  ...kids: (Node | string)[]
): HTMLElementTagNameMap[K] {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attrs)) node.setAttribute(name, value);
  node.append(...kids);
  return node;
}

const isOpen = () => !!document.querySelector('.hv-about-back');

export async function showAboutDialog(app: string, version = ''): Promise<void> {
  if (typeof document === 'undefined' || isOpen()) return;
  if (!version) {
    version = await getAppVersion();
    if (isOpen()) return;
  }
  if (!document.getElementById('hv-about-css')) {
    document.head.append(el('style', { id: 'hv-about-css' }, ABOUT_DIALOG_CSS));
  }

  const close = el('button', { type: 'button' }, 'Close');
  const box = el(
    'div',
    { class: 'hv-about', role: 'dialog', 'aria-modal': 'true', 'aria-labelledby': 'hv-about-title' },
    el('h2', { id: 'hv-about-title' }, app ?? '', ' ', el('small', {}, 'by Halvenor')),
    ...(version ? [el('p', { class: 'hv-ab-ver' }, `Version ${version}`)] : []),
    el('h3', {}, 'What Halvenor Stands For'),
    el('ul', { 'aria-label': 'What Halvenor Stands For' }, ...VALUES_STATEMENTS.map((v) => el('li', {}, v))),
    el('p', { class: 'hv-ab-co' }, `A product of ${makerLegalName} · ${makerDomain} · ${makerSupportEmail}`),
    el('div', { class: 'hv-ab-foot' }, close),
  );
  const back = el('div', { class: 'hv-about-back' }, box);
  const before = document.activeElement as HTMLElement | null;

  const onKey = (e: KeyboardEvent) => {
    if (e.key !== 'Escape') return;
    e.stopImmediatePropagation();
    e.preventDefault();
    shut();
  };
  function shut() {
    back.remove();
    document.removeEventListener('keydown', onKey, true);
    if (before && before.isConnected && typeof before.focus === 'function') before.focus();
  }
  document.addEventListener('keydown', onKey, true);
  back.addEventListener('click', (e) => {
    if (e.target === back) shut();
  });
  close.addEventListener('click', shut);
  document.body.append(back);
  close.focus();
}
