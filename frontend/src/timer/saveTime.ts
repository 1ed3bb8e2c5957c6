// Saving the day's absolute totals in the program. Every save carries the
// whole day's numbers, so overlapping saves cannot add anything twice: the
// last one to arrive holds.
import { errorText, invoke } from "../bridge/bridge";
import { sendNotification } from "../notify/notifications";
import { newDayBegan } from "./dayGuard";

export interface Totals {
  totalTrackedSeconds: number;
  breakSeconds: number;
}

/**
 * Saves the day's totals. Totals read before a new day began belong to the
 * day before: the program would file them under the new one, so they are not
 * sent (the rollover flushes them where it can).
 */
export function saveSessionTime({ totalTrackedSeconds, breakSeconds }: Totals): Promise<unknown> {
  if (newDayBegan()) {
    console.log("🌅 A new day began: the totals read before it are not saved under it");
    return Promise.resolve(null);
  }
  return invoke("save_current_session_time", {
    seconds: Math.floor(totalTrackedSeconds),
    breakSeconds: Math.floor(breakSeconds),
  });
}

const ATTEMPTS = 3;
const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Saves with up to three attempts (1 s, then 2 s apart). It never fails its
 * caller: after the last failure the user is told the time may be lost.
 */
export async function saveTimeWithRetry(reason: string, totals: Totals): Promise<void> {
  if (totals.totalTrackedSeconds === 0) return;
  for (let attempt = 0; attempt < ATTEMPTS; attempt++) {
    try {
      await saveSessionTime(totals);
      return;
    } catch (error) {
      console.warn(`⚠️ Saving the time (${reason}) failed, attempt ${attempt + 1}:`, errorText(error));
      if (attempt < ATTEMPTS - 1) await wait(1000 * 2 ** attempt);
    }
  }
  sendNotification("⚠️ Save Failed", "Failed to save tracking time. Your data might be lost if you close the app.");
}
