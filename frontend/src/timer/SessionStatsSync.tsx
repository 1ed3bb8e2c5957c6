// Keeps the page's totals and break status in step with the program while
// the page's own clock is not the authority (stopped or paused), and follows
// whatever the program does that the page did not ask for: breaks started or
// ended elsewhere, a run the program ended, and a run it goes on with while
// the page shows none (the program's state wins, and the page shows it with
// its task, break and totals). The program tells the page when its tracking
// status changes; the page reads it again then, when it is shown again, and
// once a minute in case a word was missed (one sent while the page reloaded or
// before its listener was in place). Nothing here wakes the page every few
// seconds. A reply that arrives after the status changed is stale and is
// dropped.
import { useAtomValue, useSetAtom, useStore } from "jotai";
import { useEffect, useRef } from "react";
import { errorText, listenWhileMounted } from "../bridge/bridge";
import {
  currentlyTrackingState,
  lastTrackedOnAtom,
  trackingInitializedAtom,
  trackingStatusAtom,
  type TrackingStatus,
} from "../state/atoms";
import { isRunning, readTodayTotals } from "./commands";
import { countedDay } from "./dayGuard";
import { readProgramState, readProgramStatus, showProgramBreak, showProgramTask } from "./programState";
import { savesAnswered } from "./saveTime";

const TAKEOVER_MS = 15_000;
const MIN_TAKEOVER_GAP_MS = 10_000;
const SAFETY_CHECK_MS = 60_000;
/** What the program emits after any change of its tracking flags or its open break. */
export const STATUS_CHANGED_EVENT = "tracking-status-changed";

export function SessionStatsSync() {
  const setTracking = useSetAtom(currentlyTrackingState);
  const setLastTrackedOn = useSetAtom(lastTrackedOnAtom);
  const isInitialized = useAtomValue(trackingInitializedAtom);
  const status = useAtomValue(trackingStatusAtom);
  const store = useStore();
  const lastTakeover = useRef(0);

  // Registered once, not at each change of status, so no word arrives while
  // the listener is being replaced.
  useEffect(() => {
    if (!isInitialized) return;
    const shown = () => store.get(currentlyTrackingState).trackingStatus;

    // What the program does that the page did not ask for: a break's start or
    // end elsewhere, a run ended without the page (the countdown window's stop,
    // a run that could not go on), a run going on that the page does not show.
    const followProgram = async () => {
      const asked = shown();
      const began = Date.now();
      const stillCurrent = () => shown() === asked;
      try {
        const found = await readProgramStatus();
        if (!stillCurrent()) return;
        if (found.status === asked) {
          // The same break: its countdown takes the program's word for how long it has lasted (a suspend).
          if (found.openBreak) showProgramBreak(store, found.openBreak);
          return;
        }
        await savesAnswered();
        const program = await readProgramState();
        if (program.status === asked || !stillCurrent()) return;
        if (program.status === "notTracking") {
          console.warn("⚠️ The program is not tracking any more: the page stops too");
          // A stop the page recorded meanwhile (the countdown's, heard by the
          // stop listener) keeps its time, and with it why tracking stopped.
          const recorded = store.get(lastTrackedOnAtom);
          if (recorded === null || recorded < began) setLastTrackedOn(Date.now());
        } else showProgramTask(store, program.task);
        showProgramBreak(store, program.openBreak);
        // A clock that ran holds the newest totals; one that stood gives way to the program's.
        setTracking((prev) => ({
          ...prev,
          ...(isRunning(asked) ? {} : program.totals),
          trackingStatus: program.status,
        }));
      } catch {
        // The next word or check asks again.
      }
    };

    const onVisible = () => {
      if (document.visibilityState === "visible") void followProgram();
    };
    const stopListening = listenWhileMounted(STATUS_CHANGED_EVENT, () => void followProgram());
    document.addEventListener("visibilitychange", onVisible);
    const safety = setInterval(() => void followProgram(), SAFETY_CHECK_MS);
    return () => {
      stopListening();
      document.removeEventListener("visibilitychange", onVisible);
      clearInterval(safety);
    };
  }, [isInitialized, setTracking, setLastTrackedOn, store]);

  // The program's totals take over only while the page's clock stands still;
  // while it runs no timer is armed at all.
  useEffect(() => {
    if (!isInitialized || (status !== "notTracking" && status !== "paused")) return;
    const stillCurrent = (asked: TrackingStatus) => store.get(currentlyTrackingState).trackingStatus === asked;

    const takeOver = async () => {
      if (Date.now() - lastTakeover.current < MIN_TAKEOVER_GAP_MS) return;
      try {
        // The page's own saves first: a total read before the last of them lands is older than the page's.
        await savesAnswered();
        const totals = await readTodayTotals(countedDay());
        if (!stillCurrent(status)) return;
        const held = store.get(currentlyTrackingState);
        if (
          Math.abs(totals.totalTrackedSeconds - held.totalTrackedSeconds) > 1 ||
          Math.abs(totals.breakSeconds - held.breakSeconds) > 1
        ) {
          setTracking((prev) => ({ ...prev, ...totals }));
          lastTakeover.current = Date.now();
        }
      } catch (error) {
        console.error("❌ SessionStatsSync: Failed to sync:", errorText(error));
      }
    };

    void takeOver();
    const takeover = setInterval(() => void takeOver(), TAKEOVER_MS);
    return () => clearInterval(takeover);
  }, [isInitialized, status, setTracking, store]);

  return null;
}
