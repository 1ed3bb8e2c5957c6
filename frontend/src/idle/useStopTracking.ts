import { useSetAtom } from "jotai";
import { useCallback } from "react";
import { invoke } from "../bridge/bridge";
import { currentBreakItemAtom, currentlyTrackingState, lastTrackedOnAtom } from "../state/atoms";

/**
 * The plain stop: remembers when, stops the program's tracking and shows
 * "notTracking", also when the program's answer is a failure (the clock must
 * not run on for a run that ended elsewhere). Failures still reach the caller.
 */
export function useStopTracking() {
  const setLastTrackedOn = useSetAtom(lastTrackedOnAtom);
  const setBreakItem = useSetAtom(currentBreakItemAtom);
  const setTracking = useSetAtom(currentlyTrackingState);
  return useCallback(async () => {
    setLastTrackedOn(Date.now());
    setBreakItem(null);
    try {
      await invoke("stop_tracking_users_activity");
    } finally {
      setTracking((prev) => ({ ...prev, trackingStatus: "notTracking" }));
    }
  }, [setLastTrackedOn, setBreakItem, setTracking]);
}
