// What the tracking panel's buttons do. Each action runs the program's
// commands in order and moves the status only when they succeeded.
import { useAtom, useAtomValue, useSetAtom, useStore } from "jotai";
import { useCallback, useEffect, useEffectEvent, useRef, useState } from "react";
import { toast } from "../notify/toast";
import { errorText, invoke, listenWhileMounted } from "../bridge/bridge";
import { sendNotification } from "../notify/notifications";
import {
  activeTaskState,
  breakStartTimeAtom,
  currentBreakItemAtom,
  currentlyTrackingState,
  lastTrackedOnAtom,
  trackingStatusAtom,
  userState,
  type ActiveTask,
} from "../state/atoms";
import { KEYS } from "../state/storage";
import { saveTimeWithRetry } from "../timer/saveTime";
import { settledTracking } from "../timer/settle";
import { readUserFlag } from "./recentSessions";

export type RecordSession = (task: ActiveTask) => void;

/** Saves the project and the task the program stamps on what it records. */
export async function selectInProgram(task: ActiveTask): Promise<void> {
  const calls: Promise<unknown>[] = [];
  if (task.projectId !== null) calls.push(invoke("save_project", { id: task.projectId, name: task.projectName }));
  if (task.taskId !== null) calls.push(invoke("save_task", { id: task.taskId, name: task.taskName }));
  await Promise.all(calls);
}

const STOP_SPINNER_MS = 1000;

export function useTrackerActions(recordSession: RecordSession, reportError: (error: unknown, action: string) => void) {
  const status = useAtomValue(trackingStatusAtom);
  const setTracking = useSetAtom(currentlyTrackingState);
  const [activeTask, setActiveTask] = useAtom(activeTaskState);
  const userId = String(useAtomValue(userState).userId ?? "");
  const setLastTrackedOn = useSetAtom(lastTrackedOnAtom);
  const setBreakItem = useSetAtom(currentBreakItemAtom);
  const setBreakStart = useSetAtom(breakStartTimeAtom);
  const store = useStore();
  const [busy, setBusy] = useState<"start" | "pause" | null>(null);
  const [stopping, setStopping] = useState(false);
  const stopRunning = useRef(false);
  const spinnerTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const [noTask, setNoTask] = useState(false);

  const setStatus = useCallback(
    (trackingStatus: typeof status) => setTracking((prev) => ({ ...prev, trackingStatus })),
    [setTracking],
  );

  const start = useCallback(
    async (task: ActiveTask) => {
      setBusy("start");
      try {
        await selectInProgram(task);
        await invoke("start_tracking_users_activity");
        setStatus("started");
        recordSession(task);
        if (readUserFlag(KEYS.notifyWhenTrackingStartsPrefix, userId))
          sendNotification(
            "📊 Tracking Started",
            `Tracking started for "${task.taskName}" in "${task.projectName}".`,
          );
      } catch (error) {
        reportError(error, "start tracking");
      } finally {
        setBusy(null);
      }
    },
    [recordSession, reportError, setStatus, userId],
  );

  const runMain = useCallback(async () => {
    if (status === "started") {
      setBusy("pause");
      try {
        await saveTimeWithRetry("pause", settledTracking(store));
        await invoke("pause_tracking_users_activity");
        setStatus("paused");
      } catch (error) {
        reportError(error, "pause tracking");
      } finally {
        setBusy(null);
      }
    } else if (status === "paused") {
      setBusy("start");
      try {
        await invoke("resume_tracking_users_activity");
        setStatus("started");
      } catch (error) {
        reportError(error, "resume tracking");
      } finally {
        setBusy(null);
      }
    } else if (status === "notTracking") {
      if (!activeTask) setNoTask(true);
      else await start(activeTask);
    }
  }, [status, activeTask, start, store, reportError, setStatus]);

  /** The main button outside a break. A press while one is still running is ignored. */
  const mainRunning = useRef(false);
  const main = useCallback(async () => {
    if (mainRunning.current) return;
    mainRunning.current = true;
    try {
      await runMain();
    } finally {
      mainRunning.current = false;
    }
  }, [runMain]);

  const stop = useCallback(async () => {
    if (stopRunning.current) return;
    stopRunning.current = true;
    setStopping(true);
    if (store.get(currentlyTrackingState).trackingStatus === "break") {
      try {
        await invoke("end_break_tracking");
      } catch (error) {
        // The stop below clears the program's break state as well.
        console.warn("⚠️ Ending the break before the stop failed:", errorText(error));
      }
      setBreakItem(null);
      setBreakStart(null);
    }
    try {
      await invoke("stop_tracking_users_activity");
      setLastTrackedOn(Date.now());
      if (activeTask?.taskName) recordSession(activeTask);
    } catch (error) {
      console.error("❌ Stopping tracking failed:", errorText(error));
    } finally {
      setStatus("notTracking");
      spinnerTimer.current = setTimeout(() => {
        stopRunning.current = false;
        setStopping(false);
      }, STOP_SPINNER_MS);
    }
  }, [activeTask, store, recordSession, setBreakItem, setBreakStart, setLastTrackedOn, setStatus]);

  const deselect = useCallback(() => {
    if (status !== "notTracking") {
      toast.error("Please stop tracking before deselecting the task.");
      return;
    }
    setActiveTask(null);
    sendNotification("🔄 Task Deselected", "No task is currently selected.");
  }, [status, setActiveTask]);

  // Failures the program reports. (The countdown window's stop is heard by the main window's services.)
  const onError = useEffectEvent((payload: unknown) => reportError(payload, "Backend operation"));
  useEffect(() => {
    const offError = listenWhileMounted("tracking-error", (event) => onError(event.payload));
    return () => {
      offError();
      clearTimeout(spinnerTimer.current);
    };
  }, []);

  return { busy, stopping, noTask, closeNoTask: () => setNoTask(false), main, stop, start, deselect };
}
