// The countdown window stops tracking when nobody answered it and tells every
// window. The main window hears it whichever screen it shows: a stop heard
// only by the tracking panel would leave the clock counting and saving. The
// person is away, so the desktop says why tracking stopped as well.
import { useAtomValue, useStore } from "jotai";
import { useEffect, useEffectEvent } from "react";
import { errorText, listenWhileMounted } from "../bridge/bridge";
import { formatInstant } from "../format/dates";
import { trackingStatusAtom, userSettingsAtom, userState } from "../state/atoms";
import { useStopTracking } from "../idle/useStopTracking";
import { idleMinutes } from "../idle/countdown";
import { sendNotification } from "../notify/notifications";
import { useDisplayZone } from "../state/userZone";

/** The desktop notification of a stop for idleness. */
export function idleStopNotice(timeout: number, at: number, zone: string): { title: string; body: string } {
  // The minutes watched without input, and the countdown's minute.
  const minutes = idleMinutes(timeout) + 1;
  return {
    title: "⏸️ Tracking stopped",
    body: `No activity for ${minutes} minutes: tracking stopped at ${formatInstant(at, "time", zone)}. Start it again when you are back.`,
  };
}

export function StopListener() {
  const signedIn = String(useAtomValue(userState).userId ?? "") !== "";
  const stopTracking = useStopTracking();
  const store = useStore();
  const zone = useDisplayZone();
  const onStopped = useEffectEvent(() => {
    // Told once per run: the countdown may announce a stop the page already shows.
    const wasTracking = store.get(trackingStatusAtom) !== "notTracking";
    stopTracking("idle").catch((error) => console.error("❌ Stop after the countdown failed:", errorText(error)));
    if (!wasTracking) return;
    const notice = idleStopNotice(store.get(userSettingsAtom).timeout, Date.now(), zone);
    sendNotification(notice.title, notice.body);
  });
  useEffect(() => {
    if (!signedIn) return;
    return listenWhileMounted("tracking-stopped", () => onStopped());
  }, [signedIn]);
  return null;
}
