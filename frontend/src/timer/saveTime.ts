// Saving the day's absolute totals in the program. Every save carries the
// whole day's numbers and the day they were counted for, so overlapping saves
// cannot add anything twice and none lands on another day: the last one of a
// day to land holds. The program runs each save on a worker of its pool,
// so two saves in flight at once may land in either order, and an earlier one
// landing last would put back a lower total. Saves therefore go out in line:
// each, with its retries, once every save made before it has been answered.
import { errorText, invoke } from "../bridge/bridge";
import { sendNotification } from "../notify/notifications";
import { countedDay, newDayBegan } from "./dayGuard";

export interface Totals {
  totalTrackedSeconds: number;
  breakSeconds: number;
  /** The local day (YYYY-MM-DD) they were counted for; the day the clock counts for when absent. */
  day?: string;
}

type DayTotals = Required<Totals>;

interface Line {
  /** Saves made and not yet answered. */
  waiting: number;
  /** Settles when the last save made has been answered. */
  last: Promise<unknown>;
}

let line: Line = { waiting: 0, last: Promise.resolve() };

/**
 * Sends at once when no save is waiting (a save made as the page unloads
 * leaves before it is gone), else once the last one made has been answered.
 */
function inLine<T>(send: () => Promise<T>): Promise<T> {
  const own = line;
  const turn = own.waiting === 0 ? send() : own.last.then(send);
  own.waiting++;
  const answered = () => void own.waiting--;
  own.last = turn.then(answered, answered);
  return turn;
}

/** Settles once every save made so far has been answered: a read of the program's totals after it finds them. */
export function savesAnswered(): Promise<unknown> {
  return line.last;
}

/** Starts an empty line: for tests, whose bridge goes away with saves still unanswered. */
export function resetSaveLine(): void {
  line = { waiting: 0, last: Promise.resolve() };
}

/**
 * Totals read before a new day began belong to the day before, which the
 * rollover flushes under that day: they are not sent again.
 */
function readBeforeNewDay(): boolean {
  if (!newDayBegan()) return false;
  console.log("🌅 A new day began: the totals read before it are saved by the rollover");
  return true;
}

/** The totals dated now: the day the clock counts them for, unless they name the day before's. */
function dated(totals: Totals): DayTotals {
  return { ...totals, day: totals.day ?? countedDay() };
}

async function send({ totalTrackedSeconds, breakSeconds, day }: DayTotals): Promise<unknown> {
  return invoke("save_current_session_time", {
    seconds: Math.floor(totalTrackedSeconds),
    breakSeconds: Math.floor(breakSeconds),
    date: day,
  });
}

/** Saves the day's totals, after every save made before. */
export function saveSessionTime(totals: Totals): Promise<unknown> {
  if (readBeforeNewDay()) return Promise.resolve(null);
  const own = dated(totals);
  return inLine(() => send(own));
}

const ATTEMPTS = 3;
const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Saves with up to three attempts (1 s, then 2 s apart), keeping its place in
 * line meanwhile, so a save made later never lands before a retry of this
 * one. It never fails its caller: after the last failure the user is told
 * the time may be lost.
 */
export function saveTimeWithRetry(reason: string, totals: Totals): Promise<void> {
  if (totals.totalTrackedSeconds === 0 || (!totals.day && readBeforeNewDay())) return Promise.resolve();
  const own = dated(totals);
  return inLine(async () => {
    for (let attempt = 1; ; attempt++) {
      try {
        await send(own);
        return;
      } catch (error) {
        console.warn(`⚠️ Saving the time (${reason}) failed, attempt ${attempt}:`, errorText(error));
        if (attempt === ATTEMPTS) break;
      }
      // A retry after midnight still goes to the day it was counted for.
      await wait(1000 * 2 ** (attempt - 1));
    }
    sendNotification("⚠️ Save Failed", "Failed to save tracking time. Your data might be lost if you close the app.");
  });
}
