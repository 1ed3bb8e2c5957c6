// Keeps the page's totals and break status in step with the program while
// the page's own clock is not the authority (stopped or paused), and notices
// breaks started or ended elsewhere and a run the program ended. A reply that arrives after the status
// changed is stale and is dropped.
import { useAtomValue, useSetAtom, useStore } from "jotai";
import { useEffect, useRef } from "react";
import { errorText } from "../bridge/bridge";
import {
  currentlyTrackingState,
  lastTrackedOnAtom,
  trackingInitializedAtom,
  trackingStatusAtom,
  type TrackingStatus,
} from "../state/atoms";
import { readOnBreak, readTodayTotals, readTrackingFlags } from "./commands";

const TAKEOVER_MS = 15_000;
const MIN_TAKEOVER_GAP_MS = 10_000;
const BREAK_POLL_MS = 5_000;

export function SessionStatsSync() {
  const setTracking = useSetAtom(currentlyTrackingState);
  const setLastTrackedOn = useSetAtom(lastTrackedOnAtom);
  const isInitialized = useAtomValue(trackingInitializedAtom);
  const status = useAtomValue(trackingStatusAtom);
  const store = useStore();
  const lastTakeover = useRef(0);

  useEffect(() => {
    if (!isInitialized) return;
    const newest = () => store.get(currentlyTrackingState);
    const stillCurrent = (asked: TrackingStatus) => newest().trackingStatus === asked;

    const takeOver = async () => {
      if (Date.now() - lastTakeover.current < MIN_TAKEOVER_GAP_MS) return;
      if (status !== "notTracking" && status !== "paused") return;
      try {
        const totals = await readTodayTotals();
        if (!stillCurrent(status)) return;
        const shown = newest();
        if (
          Math.abs(totals.totalTrackedSeconds - shown.totalTrackedSeconds) > 1 ||
          Math.abs(totals.breakSeconds - shown.breakSeconds) > 1
        ) {
          setTracking((prev) => ({ ...prev, ...totals }));
          lastTakeover.current = Date.now();
        }
      } catch (error) {
        console.error("❌ SessionStatsSync: Failed to sync:", errorText(error));
      }
    };

    // A break's start or end elsewhere, and a run the program ended without
    // the page (the countdown window's stop, a run that could not go on).
    const pollBreak = async () => {
      try {
        const onBreak = await readOnBreak();
        if (!stillCurrent(status)) return;
        if (onBreak && status !== "break") setTracking((prev) => ({ ...prev, trackingStatus: "break" }));
        if (onBreak || status === "notTracking") return;
        const next = await readTrackingFlags();
        if (!stillCurrent(status)) return;
        if (status === "break") setTracking((prev) => ({ ...prev, trackingStatus: next }));
        else if (next === "notTracking") {
          console.warn("⚠️ The program is not tracking any more: the page stops too");
          setLastTrackedOn(Date.now());
          setTracking((prev) => ({ ...prev, trackingStatus: "notTracking" }));
        }
      } catch {
        // The next poll asks again.
      }
    };

    void takeOver();
    const takeover = setInterval(() => void takeOver(), TAKEOVER_MS);
    const poll = setInterval(() => void pollBreak(), BREAK_POLL_MS);
    return () => {
      clearInterval(takeover);
      clearInterval(poll);
    };
  }, [isInitialized, status, setTracking, setLastTrackedOn, store]);

  return null;
}
