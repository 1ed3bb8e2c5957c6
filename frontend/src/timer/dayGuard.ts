// The day's totals are absolute numbers of one local day. After the machine
// slept past midnight, the first timer to wake may be any of the savers: each
// save first lets the clock notice the new day, so no total of the day before
// is ever sent as the new day's.
let guard: (() => boolean) | null = null;

/** Installs the clock's check for a new day; the returned function removes it. */
export function setDayGuard(check: () => boolean): () => void {
  guard = check;
  return () => {
    if (guard === check) guard = null;
  };
}

/** Runs the clock's rollover when the local day changed; true when it did just now. */
export function newDayBegan(): boolean {
  return guard?.() ?? false;
}
