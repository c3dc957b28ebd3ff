/** A grid whose columns (at least `min` px) stretch to fill the row when there are fewer cards than fit. */
export function fillColumns(min: number): { gridTemplateColumns: string } {
  return { gridTemplateColumns: `repeat(auto-fit, minmax(min(${min}px, 100%), 1fr))` };
}
