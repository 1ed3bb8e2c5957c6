// How long the open break has lasted. A break's length is real time: setting
// the wall clock forward or back changes nothing, a suspend counts (the person
// was away). The page measures it on performance.now(), which a new wall clock
// does not move, from the moment it learned how long the break had lasted: 0
// when it started it, else what the program reported. The program measures on
// a clock that goes on during a suspend, which performance.now() in this web
// engine does not: when the page finds its break clock behind the program's,
// the machine slept, and those seconds go to the day's break as well.
import { atom, type createStore } from "jotai";
import { breakStartTimeAtom, currentlyTrackingState } from "../state/atoms";

type Store = ReturnType<typeof createStore>;

export const nowSeconds = () => Math.floor(Date.now() / 1000);

export interface BreakClock {
  /** The start of the break it measures, in Unix seconds. */
  start: number;
  /** Milliseconds the break had lasted at `at`. */
  lastedMs: number;
  /** performance.now() then. */
  at: number;
}

export const breakClockAtom = atom<BreakClock | null>(null);

/** A disagreement up to this is the rounding of whole seconds, not time missed. */
const DRIFT_MS = 2000;

/** Milliseconds the break has lasted. */
export function breakLastedMs(clock: BreakClock, now = performance.now()): number {
  return clock.lastedMs + Math.max(0, now - clock.at);
}

/** Seconds left of a break of `duration` seconds; never below 0. */
export function breakRemaining(clock: BreakClock, duration: number): number {
  return Math.max(0, duration - Math.floor(breakLastedMs(clock) / 1000));
}

/** The clock of the break begun at `start`, when the page measures that one. */
export function clockOf(clock: BreakClock | null, start: number | null): BreakClock | null {
  return clock !== null && clock.start === start ? clock : null;
}

/** Shows the break begun at `start` that has lasted `lastedSeconds` so far, measured from now on. */
export function startBreakClock(store: Store, start: number, lastedSeconds: number): void {
  if (store.get(breakStartTimeAtom) !== start) store.set(breakStartTimeAtom, start);
  store.set(breakClockAtom, { start, lastedMs: lastedSeconds * 1000, at: performance.now() });
}

/**
 * Takes the program's word for how long the break begun at `start` has lasted.
 * The page's clock of it, when it has one, stands while the two agree; one
 * behind the program's missed a suspend, whose seconds the day's break
 * receives, as the day's clock did not count them either.
 */
export function correctBreakClock(store: Store, start: number, lastedSeconds: number): void {
  const held = clockOf(store.get(breakClockAtom), start);
  if (!held) return startBreakClock(store, start, lastedSeconds);
  const missedMs = lastedSeconds * 1000 - breakLastedMs(held);
  if (Math.abs(missedMs) <= DRIFT_MS) return;
  startBreakClock(store, start, lastedSeconds);
  const missed = Math.round(missedMs / 1000);
  if (missed <= 0 || store.get(currentlyTrackingState).trackingStatus !== "break") return;
  console.log(`☕ The break went on for ${missed}s the page did not see (a suspend)`);
  store.set(currentlyTrackingState, (prev) => ({
    ...prev,
    totalTrackedSeconds: prev.totalTrackedSeconds + missed,
    breakSeconds: prev.breakSeconds + missed,
  }));
}

/**
 * Tells, at each call, whether the wall clock moved otherwise than
 * performance.now() since the call before: the machine slept, or the wall
 * clock was set. Either way the program knows how long the break has lasted.
 */
export function wallClockWatch(): () => boolean {
  let wall = Date.now();
  let awake = performance.now();
  return () => {
    const [wallNow, awakeNow] = [Date.now(), performance.now()];
    const moved = Math.abs(wallNow - wall - (awakeNow - awake)) > DRIFT_MS;
    [wall, awake] = [wallNow, awakeNow];
    return moved;
  };
}
