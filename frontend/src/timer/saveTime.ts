// Saving the day's absolute totals in the program. Every save carries the
// whole day's numbers, so overlapping saves cannot add anything twice: the
// last one to land holds. The program runs each save on a worker of its pool,
// so two saves in flight at once may land in either order, and an earlier one
// landing last would put back a lower total. Saves therefore go out in line:
// each, with its retries, once every save made before it has been answered.
import { errorText, invoke } from "../bridge/bridge";
import { sendNotification } from "../notify/notifications";
import { newDayBegan } from "./dayGuard";

export interface Totals {
  totalTrackedSeconds: number;
  breakSeconds: number;
}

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
 * Totals read before a new day began belong to the day before: the program
 * would file them under the new one, so they are not sent (the rollover
 * flushes them where it can).
 */
function readBeforeNewDay(): boolean {
  if (!newDayBegan()) return false;
  console.log("🌅 A new day began: the totals read before it are not saved under it");
  return true;
}

async function send({ totalTrackedSeconds, breakSeconds }: Totals): Promise<unknown> {
  return invoke("save_current_session_time", {
    seconds: Math.floor(totalTrackedSeconds),
    breakSeconds: Math.floor(breakSeconds),
  });
}

/** Saves the day's totals, after every save made before. */
export function saveSessionTime(totals: Totals): Promise<unknown> {
  if (readBeforeNewDay()) return Promise.resolve(null);
  return inLine(() => send(totals));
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
  if (totals.totalTrackedSeconds === 0 || readBeforeNewDay()) return Promise.resolve();
  return inLine(async () => {
    for (let attempt = 1; ; attempt++) {
      try {
        await send(totals);
        return;
      } catch (error) {
        console.warn(`⚠️ Saving the time (${reason}) failed, attempt ${attempt}:`, errorText(error));
        if (attempt === ATTEMPTS) break;
      }
      await wait(1000 * 2 ** (attempt - 1));
      if (readBeforeNewDay()) return;
    }
    sendNotification("⚠️ Save Failed", "Failed to save tracking time. Your data might be lost if you close the app.");
  });
}
