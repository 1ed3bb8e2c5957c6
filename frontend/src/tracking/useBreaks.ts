// Breaks on the tracking panel: the offered list, starting one, its
// countdown, ending it by hand or when its time is up, and a break the
// program restored at start-up.
import { useAtom, useAtomValue, useSetAtom, useStore } from "jotai";
import { useCallback, useEffect, useEffectEvent, useState } from "react";
import { errorText, invoke, invokeChecked } from "../bridge/bridge";
import { breakEndSchema, breakStartSchema } from "../bridge/replies";
import { checkBreakOnStartup } from "../app/startupBreak";
import { sendNotification } from "../notify/notifications";
import {
  activeTaskState,
  breakStartTimeAtom,
  currentBreakItemAtom,
  currentlyTrackingState,
  trackingStatusAtom,
  type BreakItem,
  type TrackingStatus,
  userState,
} from "../state/atoms";
import { saveTimeWithRetry } from "../timer/saveTime";
import { breakRemaining, nowSeconds } from "./breakClock";
import { BREAK_ICONS, fetchBreakItems } from "./breakItems";
import { formatClock } from "./format";

const ALREADY = "A break is already in progress. Please end the current break first.";

function breakStartError(error: unknown): string {
  const text = errorText(error);
  if (text.includes("Break already active")) return ALREADY;
  if (text.includes("Network")) return "Network error. Please check your connection and try again.";
  return text || "Failed to start break. Please try again.";
}

export function useBreaks(showError: (text: string) => void, reportError: (error: unknown, action: string) => void) {
  const status = useAtomValue(trackingStatusAtom);
  const setTracking = useSetAtom(currentlyTrackingState);
  const store = useStore();
  const [breakItem, setBreakItem] = useAtom(currentBreakItemAtom);
  const [breakStart, setBreakStart] = useAtom(breakStartTimeAtom);
  const [offered, setOffered] = useState<BreakItem[]>([]);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [starting, setStarting] = useState(false);
  const [ending, setEnding] = useState(false);

  const userId = String(useAtomValue(userState).userId ?? "");
  useEffect(() => {
    if (!userId) return;
    let live = true;
    fetchBreakItems(userId).then(
      (items) => live && setOffered(items),
      (error) => {
        console.error("❌ Loading the breaks failed:", errorText(error));
        if (live) setLoadError(errorText(error) || "Failed to fetch breaks.");
      },
    );
    return () => {
      live = false;
    };
  }, [userId]);

  // A break left open when the program closed: restored, or told about when it ran out meanwhile.
  // A break this page already holds stays as it is; a start kept in local storage alone is what a
  // program killed during a break leaves behind, without the break's type and length.
  useEffect(() => {
    if (store.get(breakStartTimeAtom) !== null && store.get(currentBreakItemAtom) !== null) return;
    let live = true;
    void checkBreakOnStartup().then((found) => {
      if (!live || !found || found.status === "none") return;
      if (found.status === "expired") {
        sendNotification("⏰ Break Ended", `Your ${found.break_type} break ended while the app was closed.`);
        return;
      }
      setBreakItem({
        label: found.break_type,
        duration: found.intended_duration_seconds,
        icon: BREAK_ICONS[found.break_type] ?? "⏸️",
      });
      setBreakStart(found.start_time);
      setTracking((prev) => ({ ...prev, trackingStatus: "break" }));
    });
    return () => {
      live = false;
    };
  }, [store, setBreakItem, setBreakStart, setTracking]);

  const startBreak = useCallback(
    async (item: BreakItem) => {
      const current = store.get(currentlyTrackingState);
      const task = store.get(activeTaskState);
      if (current.trackingStatus === "break") {
        showError(ALREADY);
        return;
      }
      setStarting(true);
      try {
        if (current.trackingStatus === "started" || current.trackingStatus === "paused")
          await saveTimeWithRetry("break", current);
        const reply = await invokeChecked("start_break_tracking", breakStartSchema, {
          breakType: item.label,
          reason: null,
          intendedDurationSeconds: item.duration,
          projectId: task?.projectId ?? null,
          projectName: task?.projectName ?? null,
          taskId: task?.taskId ?? null,
          taskName: task?.taskName ?? null,
        });
        setBreakItem(item);
        setBreakStart(reply?.start_time ?? nowSeconds());
        setTracking((prev) => ({ ...prev, trackingStatus: "break" }));
        sendNotification(`${item.icon} ${item.label} Break Started`, `Your ${item.label.toLowerCase()} break has started.`);
        return true;
      } catch (error) {
        showError(breakStartError(error));
      } finally {
        setStarting(false);
      }
    },
    [store, showError, setBreakItem, setBreakStart, setTracking],
  );

  /**
   * Ends the break and resumes tracking when a task is chosen. The seconds
   * the clock ticked during the break are its share of the day's totals, so
   * the measured duration is not added again.
   */
  const finishBreak = useCallback(
    async (expired: boolean) => {
      setEnding(true);
      try {
        const ended = await invokeChecked("end_break_tracking", breakEndSchema);
        let next: TrackingStatus = "notTracking";
        if (store.get(activeTaskState)) {
          try {
            await invoke("resume_tracking_users_activity");
            next = "started";
          } catch (error) {
            console.warn("⚠️ Tracking did not resume after the break:", errorText(error));
          }
        }
        setTracking((prev) => ({ ...prev, trackingStatus: next }));
        setBreakItem(null);
        setBreakStart(null);
        const type = ended?.break_type ?? "";
        if (expired) sendNotification("⏰ Break Time Up!", `Your ${type} break is over. Tracking has resumed.`);
        else
          sendNotification(
            "⏰ Break Ended",
            `Your ${type} break lasted ${formatClock(ended?.duration ?? 0)}${next === "started" ? ". Tracking resumed." : "."}`,
          );
      } catch (error) {
        reportError(error, expired ? "Handle break expiry" : "End break");
      } finally {
        setEnding(false);
      }
    },
    [store, reportError, setBreakItem, setBreakStart, setTracking],
  );

  // At 0 the running break ends by itself. The check looks at the clock each
  // second but sets no state, so the panel does not render again at each tick:
  // the chip's countdown keeps its own second.
  const onBreak = status === "break" && breakItem !== null && breakStart !== null;
  const duration = breakItem?.duration ?? 0;
  const expire = useEffectEvent(() => void finishBreak(true));
  useEffect(() => {
    if (!onBreak) return;
    const id = setInterval(() => {
      if (breakRemaining(breakStart, duration) <= 0) {
        clearInterval(id);
        expire();
      }
    }, 1000);
    return () => clearInterval(id);
  }, [onBreak, breakStart, duration]);

  return {
    offered,
    loadError,
    breakItem: status === "break" ? breakItem : null,
    breakStart: onBreak ? breakStart : null,
    starting,
    ending,
    startBreak,
    endBreak: () => finishBreak(false),
  };
}
