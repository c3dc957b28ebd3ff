// Layout faults a screenshot shows but a query does not: text or pills that
// run out of the card, row or dialog they belong to, or a page wider than the window.

/** One line per element drawn outside its box, and one if the page scrolls sideways. */
export async function overflowingBoxes(page) {
  return page.evaluate(() => {
    const found = [];
    if (document.documentElement.scrollWidth > window.innerWidth + 1)
      found.push(`the page is ${document.documentElement.scrollWidth}px wide in a ${window.innerWidth}px window`);
    const scrolls = (el) => getComputedStyle(el).overflowX !== 'visible';
    for (const box of document.querySelectorAll('.card, .item, .run, .tcard, .msg, .modal, .drawer')) {
      const outer = box.getBoundingClientRect();
      // A box that scrolls sideways itself (a table's card) keeps its content inside.
      if (!outer.width || scrolls(box)) continue;
      for (const el of box.querySelectorAll('*')) {
        const r = el.getBoundingClientRect();
        if (!r.width || (r.right <= outer.right + 1 && r.left >= outer.left - 1)) continue;
        // Content inside its own scrolling or clipping area is not drawn outside the box.
        let clipped = false;
        for (let up = el.parentElement; up && up !== box; up = up.parentElement) clipped ||= scrolls(up);
        if (clipped || el.closest('.sr')) continue;
        const text = (el.textContent ?? '').trim().slice(0, 40);
        found.push(`${el.tagName.toLowerCase()}.${el.className} "${text}" runs out of .${box.className}`);
      }
    }
    return found;
  });
}

/**
 * One line per word drawn across two lines although it would fit on one inside its card, row or
 * dialog ("Complet" / "ed"): a column or button squeezed below its longest word. A word wider than
 * its box may break anywhere, one that fits only after a hyphen.
 */
export async function splitWords(page) {
  return page.evaluate(() => {
    const found = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const holder = node.parentElement;
      if (!holder || holder.closest('.sr, script, style') || !holder.getClientRects().length) continue;
      const box =
        holder.closest('.card, .item, .run, .tcard, .msg, .node, .modal, .drawer, .toast, .top, .bottom') ??
        document.body;
      const pad = getComputedStyle(box);
      const room = box.clientWidth - parseFloat(pad.paddingLeft) - parseFloat(pad.paddingRight);
      /** The lines a stretch of the text is drawn on, and its drawn width. */
      const drawn = (from, length) => {
        const range = document.createRange();
        range.setStart(node, from);
        range.setEnd(node, from + length);
        const rects = [...range.getClientRects()].filter((r) => r.width > 0);
        return {
          lines: new Set(rects.map((r) => Math.round(r.bottom))).size,
          width: rects.reduce((w, r) => w + r.width, 0),
        };
      };
      for (const word of node.data.matchAll(/\S+/g)) {
        if (drawn(word.index, word[0].length).width >= room) continue;
        // A word that fits may still break after a hyphen ("set-" / "up").
        for (const part of word[0].matchAll(/[^-]{2,}-?/g))
          if (drawn(word.index + part.index, part[0].length).lines > 1)
            found.push(`"${part[0]}" in ${holder.tagName.toLowerCase()}.${holder.className} is split across lines`);
      }
    }
    return found;
  });
}
