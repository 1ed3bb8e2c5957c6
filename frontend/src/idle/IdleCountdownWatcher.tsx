// Watches input to the main window while tracking runs; a minute before the
// allowed idleness is used up it raises the countdown window.
import { useAtomValue } from "jotai";
import { useEffect, useRef } from "react";
import { errorText, showWindow } from "../bridge/bridge";
import { trackingStatusAtom, userSettingsAtom } from "../state/atoms";
import { COUNTDOWN_LABEL, requestCountdown } from "./countdown";

const INPUT_EVENTS = ["mousemove", "mousedown", "keydown", "touchstart", "scroll"] as const;

export function IdleCountdownWatcher() {
  const { callTimeout, timeout } = useAtomValue(userSettingsAtom);
  const status = useAtomValue(trackingStatusAtom);
  // The last input survives pauses: a resumed watch compares against it.
  const lastInput = useRef(0);
  useEffect(() => {
    lastInput.current = Date.now();
  }, []);
  const watching = callTimeout && timeout > 1 && status === "started";

  useEffect(() => {
    if (!watching) return;
    const threshold = (timeout - 1) * 60_000;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const arm = () => {
      clearTimeout(timer);
      timer = setTimeout(fire, threshold);
    };
    const fire = () => {
      if (Date.now() - lastInput.current < threshold) {
        arm();
        return;
      }
      console.log("⏳ Idle for too long: raising the countdown");
      requestCountdown();
      showWindow(COUNTDOWN_LABEL).catch((error) => console.error("❌ Showing the countdown failed:", errorText(error)));
    };
    const onInput = () => {
      lastInput.current = Date.now();
      arm();
    };
    for (const name of INPUT_EVENTS) window.addEventListener(name, onInput, { capture: true, passive: true });
    arm();
    return () => {
      clearTimeout(timer);
      for (const name of INPUT_EVENTS) window.removeEventListener(name, onInput, { capture: true });
    };
  }, [watching, timeout]);

  return null;
}
