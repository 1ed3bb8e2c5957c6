// The countdown window stops tracking when nobody answered it and tells every
// window. The main window hears it whichever screen it shows: a stop heard
// only by the tracking panel would leave the clock counting and saving.
import { useAtomValue } from "jotai";
import { useEffect, useEffectEvent } from "react";
import { errorText, listenWhileMounted } from "../bridge/bridge";
import { userState } from "../state/atoms";
import { useStopTracking } from "../idle/useStopTracking";

export function StopListener() {
  const signedIn = String(useAtomValue(userState).userId ?? "") !== "";
  const stopTracking = useStopTracking();
  const onStopped = useEffectEvent(() => {
    stopTracking().catch((error) => console.error("❌ Stop after the countdown failed:", errorText(error)));
  });
  useEffect(() => {
    if (!signedIn) return;
    return listenWhileMounted("tracking-stopped", () => onStopped());
  }, [signedIn]);
  return null;
}
