// The day's running clock. Only the main window keeps it: two windows sending
// absolute totals would overwrite each other's.
import { useAtomValue, useSetAtom, useStore } from "jotai";
import { useEffect, useRef, useState } from "react";
import { errorText, listenWhileMounted } from "../bridge/bridge";
import { currentlyTrackingState, trackingStatusAtom, userState, utcDate, type TrackingState } from "../state/atoms";
import { isRunning, localDate, msUntilMidnight } from "./commands";
import { readProgramState, showProgramBreak, showProgramTask } from "./programState";
import { AwakeClock } from "./awakeClock";
import { newDayBegan, setDayGuard } from "./dayGuard";
import { saveSessionTime, saveTimeWithRetry } from "./saveTime";
import { setClockSettler, settleClock, settleClockUntilDayEnd, settledTracking } from "./settle";
import { useLatestRequest } from "../ui/useLatestRequest";

const TICK_MS = 1000;
const BACKUP_MS = 30_000;
const DAY_CHECK_MS = 60_000;

function forcedSave(tracking: TrackingState, why: string) {
  saveSessionTime(tracking).catch((error) => console.error(`❌ Failed to save the time (${why}):`, errorText(error)));
}

const hidden = () => document.visibilityState === "hidden";

/**
 * Takes the program's state once per signed-in user and page: a page
 * reloaded while the program tracks or holds a break shows that run, its task
 * and break, and goes on with the totals where the page before it stood.
 */
function useInitialisation(userId: string) {
  const setTracking = useSetAtom(currentlyTrackingState);
  const store = useStore();
  const [readyFor, setReadyFor] = useState<string | null>(null);
  const requests = useLatestRequest();

  useEffect(() => {
    if (!userId) return;
    setTracking((prev) => ({ ...prev, totalTrackedSeconds: 0, breakSeconds: 0 }));
    const isLatest = requests.begin();
    const statusAtRequest = store.get(currentlyTrackingState).trackingStatus;
    void (async () => {
      try {
        const program = await readProgramState();
        if (!isLatest()) return;
        // A status set meanwhile (by the user, or the break the start-up check found) is newer than this
        // reply; the task and break go with the status the program holds.
        const shown = store.get(currentlyTrackingState).trackingStatus;
        const taken = shown === statusAtRequest;
        setTracking((prev) => ({
          ...prev,
          ...program.totals,
          trackingStatus: taken ? program.status : prev.trackingStatus,
          isInitialized: true,
        }));
        if (taken || shown === program.status) {
          showProgramTask(store, program.task);
          showProgramBreak(store, program.openBreak);
        }
      } catch (error) {
        console.error("❌ Loading today's totals failed:", errorText(error));
      } finally {
        if (isLatest()) setReadyFor(userId);
      }
    })();
    return () => {
      requests.cancel();
      setReadyFor(null);
    };
  }, [userId, setTracking, store, requests]);

  return readyFor === userId && userId !== "";
}

/**
 * Counts the seconds the machine was awake while tracking or on a break; each
 * change of status saves at once. While the window shows the digits the clock
 * is read every second; while it is hidden nothing wakes the page for it, and
 * whatever saves or sends the totals reads it first (settleClock), as does
 * showing the window again. A reading adds whole seconds and carries the
 * part-second; the part-second a period ends on is counted then, rounded, and
 * what the rounding added or left is carried into the next period of its
 * kind, so that many short periods add up to the time they really lasted.
 * A day's end counts its part-second the same way; nothing carries past it.
 */
function useTick(active: boolean) {
  const store = useStore();
  const status = useAtomValue(trackingStatusAtom);
  const carries = useRef({ work: 0, break: 0 });

  useEffect(() => {
    if (!active) return;
    const kind = status === "break" ? "break" : "work";
    const running = isRunning(status);
    const clock = new AwakeClock();
    const read = (untilDayEnd: boolean, whole: (ms: number) => number) => {
      if (!running) return;
      carries.current[kind] += clock.take(untilDayEnd);
      const seconds = Math.max(0, whole(carries.current[kind]));
      if (seconds === 0) return;
      carries.current[kind] -= seconds * 1000;
      store.set(currentlyTrackingState, (prev) => ({
        ...prev,
        totalTrackedSeconds: prev.totalTrackedSeconds + seconds,
        breakSeconds: prev.breakSeconds + (kind === "break" ? seconds : 0),
      }));
    };
    const removeSettler = setClockSettler((untilDayEnd) => {
      if (!untilDayEnd) return read(false, (ms) => Math.floor(ms / 1000));
      // The day before's part-second ends with it, counted rounded. Carried
      // on, it would give the new day time that came before its midnight.
      read(true, (ms) => Math.round(ms / 1000));
      carries.current = { work: 0, break: 0 };
    });

    let id: ReturnType<typeof setInterval> | undefined;
    const follow = () => {
      clearInterval(id);
      id = undefined;
      settleClock();
      if (running && !hidden()) id = setInterval(settleClock, TICK_MS);
    };
    follow();
    document.addEventListener("visibilitychange", follow);
    return () => {
      document.removeEventListener("visibilitychange", follow);
      clearInterval(id);
      newDayBegan();
      read(false, (ms) => Math.round(ms / 1000));
      removeSettler();
      const now = store.get(currentlyTrackingState);
      if (now.totalTrackedSeconds > 0) forcedSave(now, "status change");
    };
  }, [active, status, store]);

  // A backup every 30 s while the clock runs.
  useEffect(() => {
    if (!active || !isRunning(status)) return;
    const id = setInterval(() => void saveTimeWithRetry("periodic_backup", settledTracking(store)), BACKUP_MS);
    return () => clearInterval(id);
  }, [active, status, store]);

  // Hiding the window, a close request (the program ends right after) and leaving the page save at once.
  useEffect(() => {
    if (!active) return;
    const onHidden = () => {
      if (!hidden()) return;
      const now = settledTracking(store);
      if (isRunning(now.trackingStatus)) forcedSave(now, "hidden");
    };
    const onUnload = () => {
      const now = settledTracking(store);
      if (isRunning(now.trackingStatus))
        saveSessionTime(now).catch((error) =>
          console.error("Failed to save on unload:", errorText(error)),
        );
    };
    document.addEventListener("visibilitychange", onHidden);
    window.addEventListener("beforeunload", onUnload);
    const stopListening = listenWhileMounted("main-close-requested", () => {
      const now = settledTracking(store);
      if (isRunning(now.trackingStatus)) forcedSave(now, "close request");
    });
    return () => {
      document.removeEventListener("visibilitychange", onHidden);
      window.removeEventListener("beforeunload", onUnload);
      stopListening();
    };
  }, [active, store]);
}

/**
 * A new local day starts the totals from 0, or from where this page left them
 * when it counted that day before: a change of the system's zone can take the
 * local day back to one it already counted (a day ahead and back again), whose
 * row must keep its time. Armed for local midnight, with a check every minute,
 * at every reading of the clock and before every save, since after a machine
 * slept past midnight any timer may be the first to wake.
 */
function useDayRollover(active: boolean) {
  const setTracking = useSetAtom(currentlyTrackingState);
  const store = useStore();
  const requests = useLatestRequest();

  useEffect(() => {
    if (!active) return;
    const isLatest = requests.begin();
    let day = localDate();
    // The totals each day this page left ended with.
    const left = new Map<string, { totalTrackedSeconds: number; breakSeconds: number }>();
    let midnight: ReturnType<typeof setTimeout> | undefined;
    const rollover = (): boolean => {
      if (localDate() === day) return false;
      const dayBefore = day;
      day = localDate();
      arm();
      // The seconds before midnight belong to the day before and its flush.
      settleClockUntilDayEnd();
      const before = { ...store.get(currentlyTrackingState), day: dayBefore };
      left.set(dayBefore, { totalTrackedSeconds: before.totalTrackedSeconds, breakSeconds: before.breakSeconds });
      // Reset at once, so whatever saves next holds the new day's totals.
      const resumed = left.get(day) ?? { totalTrackedSeconds: 0, breakSeconds: 0 };
      setTracking((prev) => ({ ...prev, ...resumed, lastReset: utcDate() }));
      console.log(`🌅 New day ${day}: the totals start from ${resumed.totalTrackedSeconds} s`);
      // The flush names the day before, so it lands on that day's row however
      // long the new day is so far (after a sleep past midnight, too).
      const flush = isRunning(before.trackingStatus);
      void (async () => {
        if (flush) await saveTimeWithRetry("midnight_flush", before);
        if (!isLatest()) return;
        // The flush leaves the day before's total in the program's counters:
        // the new day's count so far, read once the flush is answered, follows
        // it and every save made meanwhile, so the program ends on the page's
        // newest count of the new day (two zeros it leaves alone).
        saveSessionTime(settledTracking(store)).catch((error) =>
          console.warn("⚠️ Saving the new day's totals failed:", errorText(error)),
        );
      })();
      return true;
    };
    const arm = () => {
      clearTimeout(midnight);
      midnight = setTimeout(rollover, msUntilMidnight() + 500);
    };
    arm();
    const id = setInterval(rollover, DAY_CHECK_MS);
    const removeGuard = setDayGuard(rollover, () => day);
    return () => {
      requests.cancel();
      removeGuard();
      clearTimeout(midnight);
      clearInterval(id);
    };
  }, [active, setTracking, store, requests]);
}

/** The clock of the main window; renders nothing. */
export function GlobalTimer() {
  const userId = String(useAtomValue(userState).userId ?? "");
  const ready = useInitialisation(userId);
  useTick(ready);
  useDayRollover(ready);
  return null;
}
