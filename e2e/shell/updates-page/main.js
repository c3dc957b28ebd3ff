// The account page's "Updates" panel on its own, in the real window. What the
// page shows is reported by opening https://report.test/<name>?<value> through
// the bridge; the test reads the fake system handler's log and clicks with the
// real pointer at the places reported.
import { h, render } from 'preact';
import { UpdatesPanel } from '../../../client/desktop/UpdatesPanel.tsx';
import { appUpdateChecker } from '../../../client/desktop/updates.ts';

const bridge = window.__QUORVEL_BRIDGE__;
const report = (name, value) =>
  bridge.call('url|open', { url: `https://report.test/${name}?${encodeURIComponent(value)}` });

/** The type a button is drawn in, as the web view computed it. */
function typeOf(button) {
  const style = getComputedStyle(button);
  const lineHeight = Math.round(parseFloat(style.lineHeight) * 10) / 10;
  return `${style.fontWeight} ${style.fontSize}/${lineHeight}px`;
}

function centre(el) {
  const box = el.getBoundingClientRect();
  return `${Math.round(box.left + box.width / 2)},${Math.round(box.top + box.height / 2)}`;
}

render(h(UpdatesPanel, {}), document.getElementById('panel'));

let shownStatus = '';
let shownBar = null;
let cardReported = false;
new MutationObserver(() => {
  const card = document.querySelector('.hvu-card');
  if (card && !cardReported) {
    cardReported = true;
    const check = card.querySelector('button');
    void report('card', centre(check));
    void report('cardtype', typeOf(check));
  }
  const status = card?.querySelector('p')?.textContent ?? '';
  if (status && status !== shownStatus && !status.startsWith('Checking')) {
    shownStatus = status;
    void report('status', status);
  }
  const bar = document.querySelector('.hvu-bar');
  if (bar && bar !== shownBar) {
    shownBar = bar;
    const download = [...bar.querySelectorAll('button')].find((b) => b.textContent === 'Download');
    void report(
      'bar',
      JSON.stringify({
        title: bar.querySelector('strong')?.textContent,
        notes: bar.querySelector('p')?.textContent,
        markup: bar.querySelectorAll('p *').length,
        buttons: [...bar.querySelectorAll('button')].map((b) => b.textContent),
        types: [...bar.querySelectorAll('button')].map(typeOf),
        download: download ? centre(download) : null,
      }),
    );
  }
  if (!bar && shownBar) {
    shownBar = null;
    void report('bar', 'closed');
  }
}).observe(document.body, { subtree: true, childList: true, characterData: true });

// The checker's own open function, asked directly with a plain http address.
void appUpdateChecker.open('http://downloads.example.test/q.tar').then((opened) => report('httpopen', String(opened)));
