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
      if (!outer.width) continue;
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
