import { useSetAtom } from "jotai";
import { useCallback } from "react";
import { invoke } from "../bridge/bridge";
import { currentBreakItemAtom, currentlyTrackingState, lastTrackedOnAtom } from "../state/atoms";

/** The plain stop: remembers when, stops the program's tracking and shows "notTracking". Failures reach the caller. */
export function useStopTracking() {
  const setLastTrackedOn = useSetAtom(lastTrackedOnAtom);
  const setBreakItem = useSetAtom(currentBreakItemAtom);
  const setTracking = useSetAtom(currentlyTrackingState);
  return useCallback(async () => {
    setLastTrackedOn(Date.now());
    setBreakItem(null);
    await invoke("stop_tracking_users_activity");
    setTracking((prev) => ({ ...prev, trackingStatus: "notTracking" }));
  }, [setLastTrackedOn, setBreakItem, setTracking]);
}
