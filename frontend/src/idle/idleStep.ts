// What the idle watch does at each look at the idle time, and when it looks
// next. The countdown window waits hidden without its page (the page costs
// memory all day otherwise): the page is made a margin ahead of the countdown,
// so the countdown shows at once, and released when input comes first.
import { COUNTDOWN_SECONDS } from "./countdown";

// Half a minute covers the page's load on a busy machine and a late look from
// a throttled hidden window, while the page is held only in the last half
// minute before a countdown that may not come.
export const PREPARE_MARGIN_MS = 30_000;

export type IdleAction = "raise" | "prepare" | "release" | "none";

export interface IdleStep {
  action: IdleAction;
  /** Milliseconds until the next look. */
  nextLookMs: number;
}

/** The step for `idleMs` of quiet against the `thresholdMs` that raises the countdown. */
export function idleStep(idleMs: number, thresholdMs: number, prepared: boolean): IdleStep {
  // A raised countdown is followed perhaps by input nowhere near the main
  // window: the watch goes on once the countdown's minute is over.
  if (idleMs >= thresholdMs) return { action: "raise", nextLookMs: thresholdMs + COUNTDOWN_SECONDS * 1000 };
  const prepareAt = Math.max(0, thresholdMs - PREPARE_MARGIN_MS);
  if (idleMs >= prepareAt) return { action: prepared ? "none" : "prepare", nextLookMs: thresholdMs - idleMs };
  return { action: prepared ? "release" : "none", nextLookMs: prepareAt - idleMs };
}

/** Milliseconds from the last input to the look that may prepare the page. */
export function firstLookMs(thresholdMs: number): number {
  return idleStep(0, thresholdMs, false).nextLookMs;
}
