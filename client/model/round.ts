/** Nearest whole number, halves upward (also for negative halves: -2.5 gives -2). */
export function roundHalfUp(x: number): number {
  return Math.floor(x + 0.5);
}
