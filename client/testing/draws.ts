// Tests that count what a change draws run the change here, so the views it wakes have drawn
// before they count.
import { act } from '@testing-library/preact';

/** Runs `step` under `act` and waits for the change signal, which wakes its listeners in a microtask. */
export async function drawChange(step: () => void): Promise<void> {
  await act(async () => {
    step();
    await Promise.resolve();
  });
}
