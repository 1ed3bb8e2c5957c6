import { useSetAtom } from "jotai";
import { useCallback } from "react";
import { invoke } from "../bridge/bridge";
import { currentBreakItemAtom, currentlyTrackingState, idleStoppedAtAtom, lastTrackedOnAtom } from "../state/atoms";

/**
 * The plain stop: remembers when (and whether idleness made it), stops the
 * program's tracking and shows "notTracking", also when the program's answer
 * is a failure (the clock must not run on for a run that ended elsewhere).
 * Failures still reach the caller.
 */
export function useStopTracking() {
  const setLastTrackedOn = useSetAtom(lastTrackedOnAtom);
  const setIdleStoppedAt = useSetAtom(idleStoppedAtAtom);
  const setBreakItem = useSetAtom(currentBreakItemAtom);
  const setTracking = useSetAtom(currentlyTrackingState);
  return useCallback(async (reason?: "idle") => {
    const at = Date.now();
    setLastTrackedOn(at);
    if (reason === "idle") setIdleStoppedAt(at);
    setBreakItem(null);
    try {
      await invoke("stop_tracking_users_activity");
    } finally {
      setTracking((prev) => ({ ...prev, trackingStatus: "notTracking" }));
    }
  }, [setLastTrackedOn, setIdleStoppedAt, setBreakItem, setTracking]);
}
