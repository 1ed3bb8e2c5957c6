// The breaks' part of the main window's services, which run whichever screen
// is shown: the break left open at start-up is applied once per page life,
// and a running break ends when its time is up. The tracking panel only
// shows the break and ends it on request.
import { useAtomValue, useStore } from "jotai";
import { useEffect } from "react";
import { errorText } from "../bridge/bridge";
import { checkBreakOnStartup, claimStartupBreak, type StartupBreak } from "./startupBreak";
import { sendNotification } from "../notify/notifications";
import { readProgramBreak } from "./programState";
import {
  breakStartTimeAtom,
  currentBreakItemAtom,
  currentlyTrackingState,
  trackingStatusAtom,
  userState,
} from "../state/atoms";
import {
  breakClockAtom,
  breakRemaining,
  clockOf,
  correctBreakClock,
  startBreakClock,
  wallClockWatch,
} from "./breakClock";
import { BREAK_ICONS } from "./breakIcons";
import { finishBreak } from "./finishBreak";
import { trackingErrorText } from "./trackingErrors";
import { useLatestRequest } from "../ui/useLatestRequest";

type Store = ReturnType<typeof useStore>;

// No panel may be shown to hold an error box: the notification tells the user.
function reportInBackground(error: unknown, action: string) {
  console.error(`❌ ${action} failed:`, errorText(error));
  trackingErrorText(error, action);
}

function applyStartupBreak(store: Store, found: StartupBreak) {
  // A break this page already holds stays as it is; a start kept in local storage alone is what a
  // program killed during a break leaves behind, without the break's type and length.
  if (store.get(breakStartTimeAtom) !== null && store.get(currentBreakItemAtom) !== null) return;
  if (found.status === "none") return;
  if (found.status === "expired") {
    sendNotification("⏰ Break Ended", `Your ${found.break_type} break ended while the app was closed.`);
    return;
  }
  store.set(currentBreakItemAtom, {
    label: found.break_type,
    duration: found.intended_duration_seconds,
    icon: BREAK_ICONS[found.break_type] ?? "⏸️",
  });
  startBreakClock(store, found.start_time, found.elapsed_seconds);
  store.set(currentlyTrackingState, (prev) => ({ ...prev, trackingStatus: "break" }));
}

function useStartupBreak(store: Store) {
  const userId = String(useAtomValue(userState).userId ?? "");
  const requests = useLatestRequest();
  useEffect(() => {
    if (!userId) return;
    const isLatest = requests.begin();
    void checkBreakOnStartup().then((found) => {
      if (isLatest() && found && claimStartupBreak()) applyStartupBreak(store, found);
    });
    return requests.cancel;
  }, [userId, store, requests]);
}

// The check looks at the break's clock each second but sets no state, so
// nothing renders again at each tick: the chip's countdown keeps its own
// second. A wall clock that moved otherwise than the break's clock (a suspend,
// or the wall clock set) has the program say again how long the break has
// lasted: only a suspend changes that.
function useBreakExpiry(store: Store) {
  const status = useAtomValue(trackingStatusAtom);
  const item = useAtomValue(currentBreakItemAtom);
  const start = useAtomValue(breakStartTimeAtom);
  const onBreak = status === "break" && item !== null && start !== null;
  const duration = item?.duration ?? 0;
  useEffect(() => {
    if (!onBreak || start === null) return;
    const wallMoved = wallClockWatch();
    const id = setInterval(() => {
      if (wallMoved()) void askProgram(store, start);
      const clock = clockOf(store.get(breakClockAtom), start);
      if (!clock || breakRemaining(clock, duration) > 0) return;
      clearInterval(id);
      void finishBreak(store, true, reportInBackground);
    }, 1000);
    return () => clearInterval(id);
  }, [onBreak, start, duration, store]);
}

// Another break, or none, is the status check's to follow.
async function askProgram(store: Store, start: number) {
  try {
    const { openBreak } = await readProgramBreak();
    if (openBreak?.start === start && store.get(breakStartTimeAtom) === start)
      correctBreakClock(store, start, openBreak.lastedSeconds);
  } catch (error) {
    console.warn("⚠️ Reading the break's length failed:", errorText(error));
  }
}

export function BreakService() {
  const store = useStore();
  useStartupBreak(store);
  useBreakExpiry(store);
  return null;
}
