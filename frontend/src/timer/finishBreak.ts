// Ending the running break, by hand from the panel or by the main window's
// break service when its time is up. Only one end runs at a time: a second
// one would just be told that no break is open. What follows the break is
// what the program reports, and the user is told exactly that.
import type { createStore } from "jotai";
import { errorText, invoke, invokeChecked } from "../bridge/bridge";
import { breakEndSchema } from "../bridge/replies";
import { sendNotification } from "../notify/notifications";
import {
  activeTaskState,
  breakEndingAtom,
  breakStartTimeAtom,
  currentBreakItemAtom,
  currentlyTrackingState,
  type TrackingStatus,
} from "../state/atoms";
import { readTrackingFlags } from "./commands";
import { readProgramTask, showProgramTask } from "./programState";
import { formatDuration } from "../format/duration";

type Store = ReturnType<typeof createStore>;
export type ReportError = (error: unknown, action: string) => void;

/**
 * Resumes tracking when a task is chosen. Otherwise, and after a failed
 * resume, the program's own flags decide: it goes on by itself with a run
 * the break interrupted, also one this page did not start (a page reloaded
 * during the break).
 */
async function statusAfterBreak(hasTask: boolean): Promise<TrackingStatus> {
  if (hasTask) {
    try {
      await invoke("resume_tracking_users_activity");
      return "started";
    } catch (error) {
      console.warn("⚠️ Tracking did not resume after the break:", errorText(error));
    }
  }
  return readTrackingFlags().catch(() => "notTracking" as const);
}

const AFTER_EXPIRY: Record<TrackingStatus, string> = {
  started: "Tracking has resumed.",
  paused: "Tracking is paused.",
  break: "Tracking is paused.",
  notTracking: "Tracking is not running.",
};

/**
 * Ends the break. The seconds the clock ticked during the break are its share
 * of the day's totals, so the measured duration is not added again.
 */
export async function finishBreak(store: Store, expired: boolean, report: ReportError): Promise<void> {
  if (store.get(breakEndingAtom)) return;
  store.set(breakEndingAtom, true);
  try {
    const held = store.get(currentBreakItemAtom);
    const ended = await invokeChecked("end_break_tracking", breakEndSchema);
    const hasTask = store.get(activeTaskState) !== null;
    const next = await statusAfterBreak(hasTask);
    if (!hasTask && next !== "notTracking") showProgramTask(store, await readProgramTask().catch(() => null));
    store.set(currentlyTrackingState, (prev) => ({ ...prev, trackingStatus: next }));
    store.set(currentBreakItemAtom, null);
    store.set(breakStartTimeAtom, null);
    const type = ended?.break_type || held?.label || "";
    if (expired) sendNotification("⏰ Break Time Up!", `Your ${type} break is over. ${AFTER_EXPIRY[next]}`);
    else
      sendNotification(
        "⏰ Break Ended",
        `Your ${type} break lasted ${formatDuration(ended?.duration ?? 0)}${next === "started" ? ". Tracking resumed." : "."}`,
      );
  } catch (error) {
    report(error, expired ? "Handle break expiry" : "End break");
  } finally {
    store.set(breakEndingAtom, false);
  }
}
