// Tells the service's attendance log the day's total every ten minutes while
// a user is signed in, and when the window is shown again.
import { useAtomValue, useStore } from "jotai";
import { useEffect, useRef } from "react";
import { logRequestError } from "../api/apiClient";
import { sendAttendanceHeartbeat } from "../api/profile";
import { authAtom, trackingInitializedAtom } from "../state/atoms";
import { settledTracking } from "./settle";

const EVERY_MS = 600_000;
const MIN_GAP_MS = 30_000;

export function HeartbeatService() {
  const auth = useAtomValue(authAtom);
  const initialised = useAtomValue(trackingInitializedAtom);
  const store = useStore();
  const lastSuccess = useRef(0);
  const signedIn = auth.isAuthenticated && !auth.loading;
  const ready = signedIn && initialised;

  useEffect(() => {
    const send = async () => {
      if (Date.now() - lastSuccess.current < MIN_GAP_MS) {
        console.log("💓 Heartbeat skipped: one was sent less than 30 s ago");
        return;
      }
      try {
        await sendAttendanceHeartbeat(settledTracking(store).totalTrackedSeconds || 0);
        lastSuccess.current = Date.now();
      } catch (error) {
        logRequestError("Attendance heartbeat failed", error);
      }
    };
    const onVisible = () => {
      if (document.visibilityState === "visible" && signedIn) void send();
    };
    document.addEventListener("visibilitychange", onVisible);
    let id: ReturnType<typeof setInterval> | undefined;
    if (ready) {
      void send();
      id = setInterval(() => void send(), EVERY_MS);
    }
    return () => {
      clearInterval(id);
      document.removeEventListener("visibilitychange", onVisible);
    };
  }, [ready, signedIn, store]);

  return null;
}
