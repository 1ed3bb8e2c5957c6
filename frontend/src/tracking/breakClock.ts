// How long the running break has left, from the wall clock in whole seconds,
// so a machine that slept through the break finds it over when it wakes.

export const nowSeconds = () => Math.floor(Date.now() / 1000);

/** Seconds left of a break of `duration` seconds begun at `start`; never below 0. */
export function breakRemaining(start: number, duration: number, now = nowSeconds()): number {
  return Math.max(0, duration - (now - start));
}
