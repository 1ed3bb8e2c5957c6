// Breaks on the tracking panel: the offered list, starting one, and ending
// the running one by hand. Its countdown to the end and the break restored at
// start-up belong to the main window's break service, which runs on every
// screen.
import { useAtom, useAtomValue, useSetAtom, useStore } from "jotai";
import { useCallback, useEffect, useState } from "react";
import { errorText, invokeChecked } from "../bridge/bridge";
import { breakStartSchema } from "../bridge/replies";
import { sendNotification } from "../notify/notifications";
import {
  activeTaskState,
  breakEndingAtom,
  breakStartTimeAtom,
  currentBreakItemAtom,
  currentlyTrackingState,
  trackingStatusAtom,
  type BreakItem,
  userState,
} from "../state/atoms";
import { saveTimeWithRetry } from "../timer/saveTime";
import { settledTracking } from "../timer/settle";
import { nowSeconds, startBreakClock } from "../timer/breakClock";
import { fetchBreakItems } from "./breakItems";
import { finishBreak, type ReportError } from "../timer/finishBreak";
import { useLatestRequest } from "../ui/useLatestRequest";

const ALREADY = "A break is already in progress. Please end the current break first.";

function breakStartError(error: unknown): string {
  const text = errorText(error);
  if (text.includes("Break already active")) return ALREADY;
  if (text.includes("Network")) return "Network error. Please check your connection and try again.";
  return text || "Failed to start break. Please try again.";
}

export function useBreaks(showError: (text: string) => void, reportError: ReportError) {
  const status = useAtomValue(trackingStatusAtom);
  const setTracking = useSetAtom(currentlyTrackingState);
  const store = useStore();
  const [breakItem, setBreakItem] = useAtom(currentBreakItemAtom);
  const breakStart = useAtomValue(breakStartTimeAtom);
  const ending = useAtomValue(breakEndingAtom);
  const [offered, setOffered] = useState<BreakItem[]>([]);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [starting, setStarting] = useState(false);

  const userId = String(useAtomValue(userState).userId ?? "");
  const requests = useLatestRequest();
  useEffect(() => {
    if (!userId) return;
    const isLatest = requests.begin();
    fetchBreakItems(userId).then(
      (items) => isLatest() && setOffered(items),
      (error) => {
        console.error("❌ Loading the breaks failed:", errorText(error));
        if (isLatest()) setLoadError(errorText(error) || "Failed to fetch breaks.");
      },
    );
    return requests.cancel;
  }, [userId, requests]);

  const startBreak = useCallback(
    async (item: BreakItem) => {
      const current = settledTracking(store);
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
        startBreakClock(store, reply?.start_time ?? nowSeconds(), 0);
        setTracking((prev) => ({ ...prev, trackingStatus: "break" }));
        sendNotification(`${item.icon} ${item.label} Break Started`, `Your ${item.label.toLowerCase()} break has started.`);
        return true;
      } catch (error) {
        showError(breakStartError(error));
      } finally {
        setStarting(false);
      }
    },
    [store, showError, setBreakItem, setTracking],
  );

  const onBreak = status === "break" && breakItem !== null && breakStart !== null;
  return {
    offered,
    loadError,
    breakItem: status === "break" ? breakItem : null,
    breakStart: onBreak ? breakStart : null,
    starting,
    ending,
    startBreak,
    endBreak: () => finishBreak(store, false, reportError),
  };
}
