// The day's clock counts while tracking, but it is read only when something
// needs its totals: each second while the window shows them, and on demand
// while it is hidden (no timer wakes the page each second then). Whatever
// reads the totals to save or send them settles the clock first, so they hold
// every second up to that moment.
import type { createStore } from "jotai";
import { currentlyTrackingState, type TrackingState } from "../state/atoms";
import { newDayBegan } from "./dayGuard";

type Settler = (untilDayEnd: boolean) => void;
type Store = ReturnType<typeof createStore>;

let settler: Settler | null = null;

/** Installs the running clock's settle; the returned function removes it. */
export function setClockSettler(settle: Settler): () => void {
  settler = settle;
  return () => {
    if (settler === settle) settler = null;
  };
}

/**
 * Adds the time counted since the clock was last read. A new day first takes
 * what came before midnight to the day before (the rollover does that).
 */
export function settleClock(): void {
  newDayBegan();
  settler?.(false);
}

/** For the rollover: adds only the time counted before the day ended. */
export function settleClockUntilDayEnd(): void {
  settler?.(true);
}

/** The tracking record with the clock settled: what every save and report reads. */
export function settledTracking(store: Store): TrackingState {
  settleClock();
  return store.get(currentlyTrackingState);
}
