// The day's totals are absolute numbers of one local day, and every save says
// which day that is. After the machine slept past midnight, the first timer to
// wake may be any of the savers: each save first lets the clock notice the new
// day, so no total of the day before is ever sent as the new day's.
import { localDate } from "./commands";

interface Guard {
  check: () => boolean;
  day: () => string;
}

let guard: Guard | null = null;

/**
 * Installs the clock's check for a new day and the day it counts for; the
 * returned function removes them.
 */
export function setDayGuard(check: () => boolean, day: () => string): () => void {
  const own = { check, day };
  guard = own;
  return () => {
    if (guard === own) guard = null;
  };
}

/** Runs the clock's rollover when the local day changed; true when it did just now. */
export function newDayBegan(): boolean {
  return guard?.check() ?? false;
}

/** The local day (YYYY-MM-DD) the clock's totals are counted for. */
export function countedDay(): string {
  return guard?.day() ?? localDate();
}
