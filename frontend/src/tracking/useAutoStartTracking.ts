// Starts the most recent task once per page session, from 08:00 local time,
// for users who asked for it both at sign-in and for tracking.
import { useAtomValue, useSetAtom } from "jotai";
import { useEffect } from "react";
import { errorText, invoke } from "../bridge/bridge";
import { sendNotification } from "../notify/notifications";
import { activeTaskState, currentlyTrackingState, trackingInitializedAtom, trackingStatusAtom, userState } from "../state/atoms";
import { KEYS } from "../state/storage";
import { readRecentSessions, readUserFlag } from "./recentSessions";
import { selectInProgram, type RecordSession } from "./useTrackerActions";

const STARTED_KEY = "hasAutoStarted";
const EARLIEST_HOUR = 8;
// One attempt at a time: the check runs again on every change of status.
let attempting = false;

function alreadyStarted(): boolean {
  try {
    return sessionStorage.getItem(STARTED_KEY) !== null;
  } catch {
    return true;
  }
}

export function useAutoStartTracking(recordSession: RecordSession) {
  const isInitialized = useAtomValue(trackingInitializedAtom);
  const trackingStatus = useAtomValue(trackingStatusAtom);
  const setTracking = useSetAtom(currentlyTrackingState);
  const setActiveTask = useSetAtom(activeTaskState);
  const userId = String(useAtomValue(userState).userId ?? "");

  useEffect(() => {
    if (!isInitialized || trackingStatus !== "notTracking" || !userId || alreadyStarted()) return;
    if (!readUserFlag(KEYS.autoStartTrackingPrefix, userId) || !readUserFlag(KEYS.launchAtSigninPrefix, userId)) return;
    if (new Date().getHours() < EARLIEST_HOUR) return;
    const recent = readRecentSessions(userId)[0];
    if (!recent || attempting) return;
    attempting = true;
    const task = {
      taskName: recent.taskName,
      projectName: recent.projectName,
      projectId: recent.projectId,
      taskId: recent.taskId,
    };
    void (async () => {
      try {
        setActiveTask(task);
        await selectInProgram(task);
        await invoke("start_tracking_users_activity");
        setTracking((prev) => ({ ...prev, trackingStatus: "started" }));
        recordSession(task);
        sessionStorage.setItem(STARTED_KEY, "true");
      } catch (error) {
        console.error("❌ Auto-start failed:", errorText(error));
        return;
      } finally {
        attempting = false;
      }
      invoke("start_background_auto_sync").catch((error) =>
        console.warn("⚠️ Auto-sync start after the auto-start failed:", errorText(error)),
      );
      if (readUserFlag(KEYS.notifyWhenTrackingStartsPrefix, userId))
        sendNotification("📊 Auto-Tracking Started", `Automatically resumed "${task.taskName}" in "${task.projectName}".`);
    })();
  }, [isInitialized, trackingStatus, userId, recordSession, setActiveTask, setTracking]);
}
